#pragma once
// What the tests of the solver-section lines share: a record filled from a
// table row, the text a sub-section writes for it, and the debug-log lines
// written meanwhile.

#include "core/debuglog.h"
#include "modules/kelvo/model/solver.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

#include <functional>

inline QVariant LineInt(qint64 value)
{
    return QVariant::fromValue(value);
}

// Stores every setting in its own type. The default handed to the setter
// always differs from the value, so that even a value equal to the reader's
// default is really stored.
inline bool StoreLineSettings(CSolver &solver, const QVariantMap &settings)
{
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const QVariant &value = it.value();
        switch (static_cast<int>(value.type())) {
        case QMetaType::Double:
            solver.SetDouble(it.key(), value.toDouble(), value.toDouble() + 1.0);
            break;
        case QMetaType::LongLong:
            solver.SetInt64(it.key(), value.toLongLong(), value.toLongLong() == 0 ? 1 : 0);
            break;
        case QMetaType::Bool:
            solver.SetBool(it.key(), value.toBool(), !value.toBool());
            break;
        case QMetaType::QString:
            solver.SetString(it.key(), value.toString(), value.toString() + QLatin1Char('x'));
            break;
        default:
            return false;
        }
    }
    return true;
}

inline QString WrittenLines(const std::function<void(QTextStream &)> &write)
{
    QString text;
    QTextStream out(&text);
    write(out);
    out.flush();
    return text;
}

// Collects what the debug log writes (at any level) while it lives.
class CDebugLogCapture
{
public:
    CDebugLogCapture()
    {
        Lines().clear();
        CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 10; });
        m_previous = qInstallMessageHandler(&CDebugLogCapture::Collect);
    }
    ~CDebugLogCapture()
    {
        qInstallMessageHandler(m_previous);
        CDebugLog::Instance()->SetLevelFunction(nullptr);
    }
    CDebugLogCapture(const CDebugLogCapture &) = delete;
    CDebugLogCapture &operator=(const CDebugLogCapture &) = delete;

    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Collect(QtMsgType, const QMessageLogContext &, const QString &message) { Lines().append(message); }

    QtMessageHandler m_previous = nullptr;
};
