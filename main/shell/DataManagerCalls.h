#pragma once
// The main program's calls into the data manager that the frame itself makes.

#include <QString>

#include <cstdint>

namespace orbinal {

// Creates a new analysis database with the data manager's full schema.
// False with a description when it cannot.
bool CreateNewDatabase(const QString& path, QString* error);

enum class DatabaseVersion {
    Current,    // a database of the current version
    Other,      // an older version, or a file the data manager cannot open
    Unchecked,  // the data manager could not be asked (its message was shown)
};

// Asks the data manager (tree menu 601) for the version of a database file.
DatabaseVersion CheckDatabaseVersion(const QString& path);

// How far a call into the data manager got.
enum class CallStage {
    ComFailed,     // the component runtime could not be initialised
    CreateFailed,  // the object could not be created (no message shown here)
    CallFailed,    // the method failed (an error escaped it)
    Returned,      // the method returned; see result
};

// One call of the chart menu (VeltChartMgrMenu). The texts go in as given and
// come back as the data manager left them; an untouched buffer reads empty.
struct ChartMenuCall {
    std::int32_t subjectId = 0;
    std::int16_t menuIndex = 0;
    QString chartId;
    QString msg1;     // in and out
    QString appMsg;   // out: the chart's review comment
    QString retMsg1;  // out: the filter text
    QString retMsg2;  // out: the condition text
    CallStage stage = CallStage::ComFailed;
    std::int16_t result = 0;
};
// Creates VeltChartMgr (after VeltTreeMgr when `withTreeMgr`, which is only
// created and released), calls the chart menu once and releases both.
// `createFailed` names the class that could not be created.
void CallChartMenu(ChartMenuCall& call, bool withTreeMgr, QString* createFailed = nullptr);

// One call of the tree menu (VeltTreeMgrMenus): msg1 is the subject's label or
// the new subject's name, msg2 its description, retMsg1 its author.
struct TreeMenuCall {
    std::int32_t subjectId = 0;  // in; for index 7 the new subject's id on return
    std::int16_t menuIndex = 0;
    QString msg1, msg2, retMsg1;
    CallStage stage = CallStage::ComFailed;
    std::int16_t result = 0;
};
void CallTreeMenu(TreeMenuCall& call);

// A new job id for a subject (GetJobId). False when the component runtime,
// the object or the method failed, or the data manager gave no job.
// *createFailed is set when the object could not be created; `failure`, when
// given, receives the method's message of a failure.
bool GetNewJobId(std::int32_t subjectId, std::int32_t* jobId, bool* createFailed, QString* failure = nullptr);

}  // namespace orbinal
