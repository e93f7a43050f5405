/*
 * Resets a formula's program, registers and error record, gives it a new serial, then lets
 * CFieldExprCompiler fill it from the text.
 */
#include "solution/formula/fieldexpr.h"

#include "solution/formula/fieldexprcompiler.h"

#include <algorithm>
#include <atomic>

namespace {

// One counter for the whole process, so that no two compilations anywhere
// share a serial.
qint64 NextSerial()
{
    static std::atomic<qint64> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

CFieldExpr::CFieldExpr()
    : m_serial(NextSerial())
{
}

bool CFieldExpr::Compile(const QString &formula, const IFieldExprNames *names)
{
    m_nameCount = names ? std::max(0, names->GetCount()) : 0;
    m_instructions.clear();
    // Scalars get three registers too, so name 2 starts at register 6; constants and results are
    // appended behind.
    m_registers.assign(size_t(m_nameCount) * 3, 0.0);
    m_gradientRequests.clear();
    m_gradientRegisters.clear();
    m_errorPosition = -1;
    m_errorToken.clear();
    m_errorMessage.clear();
    m_resultRegister = -1;
    m_resultShape = FIELD_EXPR_SCALAR;
    m_compiled = false;
    // Changes even if compilation then fails, so older copies become stale.
    m_serial = NextSerial();

    CFieldExprCompiler compiler(*this, formula, names);
    return compiler.Run();
}
