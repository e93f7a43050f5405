#pragma once
// What the Kelvo stand-in writes besides its set-up echo: the output and log
// declarations of its input file echoed back, the log tables, the PLOT3D
// result files of its "-p3d" outputs and the force surfaces of its force
// integrators. kelvosolver.cpp describes the files.

#include <ostream>
#include <string>
#include <vector>

class CFakeKelvoOutputs
{
public:
    // A zone as the input file loads it: its grid block (1-based) and, when
    // cropped, its crop box "i0 i1 j0 j1 k0 k1".
    void AddZone(const std::string &name, const std::string &gridFile, long block, const long *crop);
    // The "-p3d", "-table", "-log" and "-force" blocks of the input file.
    bool ReadDeclarations(const char *inputPath);

    // The "###### Out ######" section of the echo.
    void WriteEcho(std::ostream &echo) const;
    // Appends a header block to every log file and writes the force files.
    void BeginExecution(long firstStep);
    // Appends the step's row to every log and writes the results due, or
    // with dumpAll those of every "-p3d" output.
    void EndStep(long step, bool last, bool dumpAll = false);

    struct SZone
    {
        std::string name;
        long dims[3] = {0, 0, 0};
        // Its points (of its crop box), i fastest.
        std::vector<double> xyz[3];
    };
    struct SScope
    {
        int zone = -1; // -1: every zone
        bool ranged = false;
        long lo[3] = {1, 1, 1};
        long hi[3] = {1, 1, 1};
    };
    struct SOutput
    {
        std::string kind; // "p3d" or "table"
        std::string name;
        bool cells = false;
        std::string orientation;
        std::vector<std::string> functions;
        bool combined = false;
        std::vector<SScope> scopes;
        std::string overwrite = "do";
        std::string schedule = "end"; // "start", "end" or "0:end:N"
        long interval = 0;
    };
    struct SLog
    {
        std::string name;
        std::string period;
        std::vector<std::string> entries; // "FX@Wing", "default"
    };
    struct SForceSubject
    {
        int zone = -1;
        int face = 0;
        long lo[3] = {1, 1, 1};
        long hi[3] = {1, 1, 1};
    };

private:
    std::vector<SZone> m_zones;
    std::vector<SOutput> m_outputs;
    std::vector<SLog> m_logs;
    std::vector<SForceSubject> m_forces;
};

// The step a continued run goes on from ("step N" in "restart/fake.load"),
// 0 when there is none.
long FakeKelvoResumedStep();
