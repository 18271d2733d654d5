#pragma once
// The record sets through which the frame hands a computed chart's rows to
// the chart's view: one class per chart table, over a connection that the
// frame opens just before the view is created and closes right after.
//
// Each class reads its table's columns in its layout, in the order the rows
// were written; the current row's values are copied into the members (texts
// of at most 255 characters, NULL as "" or 0). Errors throw velt::db::DbError.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QString>

#include <memory>
#include <vector>

class CChartRecordset {
public:
    // Longest text a field holds, in characters.
    static constexpr int kMaxTextChars = 255;

    virtual ~CChartRecordset() = default;

    // "ODBC;DSN=velt2;UID=Admin;PWD=;": the data source the frame connects to.
    static QString GetDefaultConnect();
    // The table in brackets, e.g. "[CHT001]".
    QString GetDefaultSQL() const { return u'[' + m_strTable + u']'; }
    // The statement the set runs: its columns from its table, in written order.
    QString GetSelectSQL() const;

    void Open();
    void Requery();
    void Close();
    bool IsOpen() const { return m_rs.isOpen(); }
    bool IsEOF() const { return m_rs.eof(); }
    bool IsBOF() const { return m_rs.bof(); }
    void MoveNext();
    void MoveFirst();
    long GetRecordCount() const { return long(m_rs.recordCount()); }

    const QString& GetTableName() const { return m_strTable; }
    // Column names in field-exchange order, without brackets.
    const std::vector<QString>& GetColumnNames() const { return m_columns; }
    int GetFieldCount() const { return int(m_columns.size()); }
    // The current row's value of field i as text (for views that list rows).
    QString GetFieldText(int i) const;

    velt::db::Connection* m_pDatabase = nullptr;

protected:
    CChartRecordset(velt::db::Connection* pDatabase, QString table, std::vector<QString> columns);
    // Copies the current row into the members.
    virtual void DoFieldExchange() = 0;
    long LongField(int i) const;
    QString TextField(int i) const;

private:
    void Exchange();

    QString m_strTable;
    std::vector<QString> m_columns;
    velt::db::Recordset m_rs;
};

// row, col, val: the layout of most chart tables.
class CCellSet : public CChartRecordset {
public:
    long m_row = 0;
    long m_col = 0;
    QString m_val;

protected:
    CCellSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// Main, Sub, Num: the detailed technology shares.
class CDetailedTechnologySet : public CChartRecordset {
public:
    QString m_main;
    QString m_sub;
    long m_num = 0;

protected:
    CDetailedTechnologySet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// Item, YearB: the entry-period maps.
class CEntryPeriodSet : public CChartRecordset {
public:
    QString m_item;
    QString m_yearb;

protected:
    CEntryPeriodSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// row, col, val, state: the citation relation.
class CCellStateSet : public CChartRecordset {
public:
    long m_row = 0;
    long m_col = 0;
    QString m_val;
    QString m_state;

protected:
    CCellStateSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// YearB, APNum, AINum: applicants and applications per year.
class CApplicantCountsSet : public CChartRecordset {
public:
    QString m_yearb;
    QString m_apnum;
    QString m_ainum;

protected:
    CApplicantCountsSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// An, Bn, Cn, Dn: the patent family map.
class CFamilyMapSet : public CChartRecordset {
public:
    QString m_an, m_bn, m_cn, m_dn;

protected:
    CFamilyMapSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// A, B: the chosen-fields list.
class CFieldListSet : public CChartRecordset {
public:
    QString m_a, m_b;

protected:
    CFieldListSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

// A, B, C, D: the inventor movements.
class CInventorMovesSet : public CChartRecordset {
public:
    QString m_a, m_b, m_c, m_d;

protected:
    CInventorMovesSet(velt::db::Connection* db, const char* table);
    void DoFieldExchange() override;
};

#define VELT_CHART_SET(ClassName, Layout, Table)                                      \
    class ClassName : public Layout {                                                 \
    public:                                                                           \
        explicit ClassName(velt::db::Connection* db = nullptr) : Layout(db, Table) {} \
    };

VELT_CHART_SET(CCHT001Set, CCellSet, "CHT001")
VELT_CHART_SET(CChart1Set, CCellSet, "CHT002")
VELT_CHART_SET(CCHT003Set, CCellSet, "CHT003")
VELT_CHART_SET(CCHT004Set, CCellSet, "CHT004")
VELT_CHART_SET(CHT005Set, CCellSet, "CHT005")
VELT_CHART_SET(CCHT006Set, CCellSet, "CHT006")
VELT_CHART_SET(CCHT007Set, CCellSet, "CHT007")
VELT_CHART_SET(CCHT008Set, CCellSet, "CHT008")
// The names of the next two are crossed against their tables; each analysis
// still reads its own table.
VELT_CHART_SET(CCHT010Set, CDetailedTechnologySet, "CHT009")
VELT_CHART_SET(CCHT009Set, CCellSet, "CHT010")
VELT_CHART_SET(CCHT011Set, CCellSet, "CHT011")
VELT_CHART_SET(CCHT012Set, CCellSet, "CHT012")
VELT_CHART_SET(CCHT013Set, CCellSet, "CHT013")
VELT_CHART_SET(CCHT014Set, CCellSet, "CHT014")
VELT_CHART_SET(CCHT015Set, CCellSet, "CHT015")
VELT_CHART_SET(CCHT016Set, CCellSet, "CHT016")
VELT_CHART_SET(CCHT017Set, CCellSet, "CHT017A")
VELT_CHART_SET(CCHT017BSet, CEntryPeriodSet, "CHT017B")
VELT_CHART_SET(CCHT018ASet, CCellSet, "CHT018A")
VELT_CHART_SET(CCHT018BSet, CEntryPeriodSet, "CHT018B")
VELT_CHART_SET(CCHT019ASet, CCellSet, "CHT019A")
VELT_CHART_SET(CCHT019BSet, CEntryPeriodSet, "CHT019B")
VELT_CHART_SET(CCHT020ASet, CCellSet, "CHT020A")
VELT_CHART_SET(CCHT020BSet, CEntryPeriodSet, "CHT020B")
VELT_CHART_SET(CCHT021Set, CCellSet, "CHT021")
VELT_CHART_SET(CCHT022Set, CCellSet, "CHT022")
VELT_CHART_SET(CCHT023Set, CCellSet, "CHT023")
VELT_CHART_SET(CCHT024Set, CCellSet, "CHT024")
VELT_CHART_SET(CCHT025Set, CCellSet, "CHT025")
VELT_CHART_SET(CCHT026Set, CCellSet, "CHT026")
VELT_CHART_SET(CCHT027Set, CCellSet, "CHT027")
VELT_CHART_SET(CCHT028Set, CCellStateSet, "CHT028")
VELT_CHART_SET(CCHT030Set, CCellSet, "CHT030")
VELT_CHART_SET(CCHT031Set, CCellSet, "CHT031")
VELT_CHART_SET(CCHT032Set, CCellSet, "CHT032")
VELT_CHART_SET(CCHT033Set, CCellSet, "CHT033")
VELT_CHART_SET(CCHT034Set, CCellSet, "CHT034")
VELT_CHART_SET(CCHT035Set, CCellSet, "CHT035")
VELT_CHART_SET(CCHT036Set, CCellSet, "CHT036")
VELT_CHART_SET(CCHT037Set, CApplicantCountsSet, "CHT037")
VELT_CHART_SET(CCHT039Set, CFamilyMapSet, "CHT039")
VELT_CHART_SET(CCHT045Set, CFieldListSet, "CHT045")
VELT_CHART_SET(CCHT046Set, CInventorMovesSet, "CHT046")

#undef VELT_CHART_SET

// The set that the frame opens for an analysis index: for the entry maps
// (16 to 19) the A set when tableSel is exactly "A", else the B set. Null for
// the indexes whose views read their tables themselves (27, 28, 37, 39 to 43)
// and for any index outside 0 to 45. The set is not opened.
std::unique_ptr<CChartRecordset> CreateChartRecordset(int nIndex, const QString& tableSel,
                                                      velt::db::Connection* pDatabase);
