/*
 * Reads chart tables row by row into typed members. A derived class gives the base its table and
 * column list; Open builds the SELECT from them, runs it and loads the first row, and each later
 * move loads the row it lands on through the virtual DoFieldExchange. Fields are addressed by
 * their position in the column list, so that list and the class's DoFieldExchange must agree.
 * CreateChartRecordset picks the class for an analysis index and leaves opening it to the caller.
 */
#include "main/shell/CChartRecordset.h"

#include "platform/db/DbError.h"

namespace {
// The order given here is the order in the SELECT and so the index that LongField, TextField and
// GetFieldText take.
std::vector<QString> Columns(std::initializer_list<const char*> names) {
    std::vector<QString> out;
    for (const char* n : names) out.push_back(QString::fromLatin1(n));
    return out;
}
}  // namespace

// The connection is only pointed to, never deleted here, and must outlive its use by the set. It
// may be null until Open is called.
CChartRecordset::CChartRecordset(velt::db::Connection* pDatabase, QString table, std::vector<QString> columns)
    : m_pDatabase(pDatabase), m_strTable(std::move(table)), m_columns(std::move(columns)) {}

QString CChartRecordset::GetDefaultConnect() {
    return QStringLiteral("ODBC;DSN=velt2;UID=Admin;PWD=;");
}

// For a CCellSet on CHT001 this gives: SELECT [row],[col],[val] FROM [CHT001] ORDER BY rowid. The
// brackets keep column names from being read as SQL keywords.
QString CChartRecordset::GetSelectSQL() const {
    QString sql = QStringLiteral("SELECT ");
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i) sql += u',';
        sql += u'[' + m_columns[i] + u']';
    }
    // Rows come in the order they were written.
    return sql + QStringLiteral(" FROM ") + GetDefaultSQL() + QStringLiteral(" ORDER BY rowid");
}

// After this the members already hold the first row, with no MoveNext needed. For an empty table
// they keep the values they had, so callers look at IsEOF first.
void CChartRecordset::Open() {
    if (!m_pDatabase) throw velt::db::DbError("The record set has no open database.");
    m_rs.open(*m_pDatabase, GetSelectSQL().toStdString());
    Exchange();
}

// Runs the whole statement again, so rows written since the last Open are seen.
void CChartRecordset::Requery() {
    Open();
}

void CChartRecordset::Close() {
    m_rs.close();
}

// Stepping past the last row leaves that row's values in the members, since Exchange copies
// nothing there. A loop must therefore test IsEOF, not the members.
void CChartRecordset::MoveNext() {
    m_rs.moveNext();
    Exchange();
}

void CChartRecordset::MoveFirst() {
    // With no rows there is nothing to move to; the call returns quietly and the members stay
    // unchanged.
    if (m_rs.recordCount() == 0) return;
    m_rs.moveFirst();
    Exchange();
}

// Field values exist only on a row, so the copy is skipped before the first and after the last
// one.
void CChartRecordset::Exchange() {
    if (!m_rs.eof() && !m_rs.bof()) DoFieldExchange();
}

// Reads the record set directly and not the members, so it works for any layout. The set must
// stand on a row, as there is no check here.
QString CChartRecordset::GetFieldText(int i) const {
    return TextField(i);
}

// Gives 0 for NULL, for an empty value and for one that does not convert to a 32-bit integer; the
// caller cannot tell these from a stored 0.
long CChartRecordset::LongField(int i) const {
    const velt::db::Variant& v = m_rs.field(i);
    if (v.isNull() || v.isEmpty()) return 0;
    try {
        return long(v.toInt32());
    } catch (const std::exception&) {
        return 0;
    }
}

QString CChartRecordset::TextField(int i) const {
    const velt::db::Variant& v = m_rs.field(i);
    if (v.isNull() || v.isEmpty()) return {};
    // Longer text is cut without notice: of 300 characters the first 255 remain.
    return QString::fromStdString(v.toString()).left(kMaxTextChars);
}

CCellSet::CCellSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"row", "col", "val"})) {}
// The indexes follow the constructor's list: 0 is row, 1 is col, 2 is val. A column inserted there
// shifts the ones behind it and must be followed here. The other layouts work the same way.
void CCellSet::DoFieldExchange() {
    m_row = LongField(0);
    m_col = LongField(1);
    m_val = TextField(2);
}

CDetailedTechnologySet::CDetailedTechnologySet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"Main", "Sub", "Num"})) {}
void CDetailedTechnologySet::DoFieldExchange() {
    m_main = TextField(0);
    m_sub = TextField(1);
    m_num = LongField(2);
}

CEntryPeriodSet::CEntryPeriodSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"Item", "YearB"})) {}
void CEntryPeriodSet::DoFieldExchange() {
    m_item = TextField(0);
    m_yearb = TextField(1);
}

CCellStateSet::CCellStateSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"row", "col", "val", "state"})) {}
void CCellStateSet::DoFieldExchange() {
    m_row = LongField(0);
    m_col = LongField(1);
    m_val = TextField(2);
    m_state = TextField(3);
}

CApplicantCountsSet::CApplicantCountsSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"YearB", "APNum", "AINum"})) {}
// The two counts are kept as text here, so a NULL count shows as "" and not as 0.
void CApplicantCountsSet::DoFieldExchange() {
    m_yearb = TextField(0);
    m_apnum = TextField(1);
    m_ainum = TextField(2);
}

CFamilyMapSet::CFamilyMapSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"An", "Bn", "Cn", "Dn"})) {}
void CFamilyMapSet::DoFieldExchange() {
    m_an = TextField(0);
    m_bn = TextField(1);
    m_cn = TextField(2);
    m_dn = TextField(3);
}

CFieldListSet::CFieldListSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"A", "B"})) {}
void CFieldListSet::DoFieldExchange() {
    m_a = TextField(0);
    m_b = TextField(1);
}

CInventorMovesSet::CInventorMovesSet(velt::db::Connection* db, const char* table)
    : CChartRecordset(db, QString::fromLatin1(table), Columns({"A", "B", "C", "D"})) {}
void CInventorMovesSet::DoFieldExchange() {
    m_a = TextField(0);
    m_b = TextField(1);
    m_c = TextField(2);
    m_d = TextField(3);
}

// An index n leads to the table numbered n + 1, for instance 0 to CHT001 and 44 to CHT045.
// tableSel matters only for the four cases that have an A and a B table.
std::unique_ptr<CChartRecordset> CreateChartRecordset(int nIndex, const QString& tableSel, velt::db::Connection* db) {
    const bool a = tableSel == QStringLiteral("A");
    switch (nIndex) {
        case 0:
            return std::make_unique<CCHT001Set>(db);
        case 1:
            return std::make_unique<CChart1Set>(db);
        case 2:
            return std::make_unique<CCHT003Set>(db);
        case 3:
            return std::make_unique<CCHT004Set>(db);
        case 4:
            return std::make_unique<CHT005Set>(db);
        case 5:
            return std::make_unique<CCHT006Set>(db);
        case 6:
            return std::make_unique<CCHT007Set>(db);
        case 7:
            return std::make_unique<CCHT008Set>(db);
        // The class names look swapped here, but the tables are right: index 8 reads CHT009 and
        // index 9 reads CHT010. Exchanging the two classes would give each analysis the other's
        // rows, and in a different layout.
        case 8:
            return std::make_unique<CCHT010Set>(db);
        case 9:
            return std::make_unique<CCHT009Set>(db);
        case 10:
            return std::make_unique<CCHT011Set>(db);
        case 11:
            return std::make_unique<CCHT012Set>(db);
        case 12:
            return std::make_unique<CCHT013Set>(db);
        case 13:
            return std::make_unique<CCHT014Set>(db);
        case 14:
            return std::make_unique<CCHT015Set>(db);
        case 15:
            return std::make_unique<CCHT016Set>(db);
        case 16:
            // The first branch names the base pointer type because pointers to two unrelated set
            // classes have no common type for the conditional operator. The comparison is exact,
            // so "a" or an empty selection takes the B table.
            return a ? std::unique_ptr<CChartRecordset>(std::make_unique<CCHT017Set>(db))
                     : std::make_unique<CCHT017BSet>(db);
        case 17:
            return a ? std::unique_ptr<CChartRecordset>(std::make_unique<CCHT018ASet>(db))
                     : std::make_unique<CCHT018BSet>(db);
        case 18:
            return a ? std::unique_ptr<CChartRecordset>(std::make_unique<CCHT019ASet>(db))
                     : std::make_unique<CCHT019BSet>(db);
        case 19:
            return a ? std::unique_ptr<CChartRecordset>(std::make_unique<CCHT020ASet>(db))
                     : std::make_unique<CCHT020BSet>(db);
        case 20:
            return std::make_unique<CCHT021Set>(db);
        case 21:
            return std::make_unique<CCHT022Set>(db);
        case 22:
            return std::make_unique<CCHT023Set>(db);
        case 23:
            return std::make_unique<CCHT024Set>(db);
        case 24:
            return std::make_unique<CCHT025Set>(db);
        case 25:
            return std::make_unique<CCHT026Set>(db);
        case 26:
            return std::make_unique<CCHT027Set>(db);
        case 29:
            return std::make_unique<CCHT030Set>(db);
        case 30:
            return std::make_unique<CCHT031Set>(db);
        case 31:
            return std::make_unique<CCHT032Set>(db);
        case 32:
            return std::make_unique<CCHT033Set>(db);
        case 33:
            return std::make_unique<CCHT034Set>(db);
        case 34:
            return std::make_unique<CCHT035Set>(db);
        case 35:
            return std::make_unique<CCHT036Set>(db);
        case 36:
            return std::make_unique<CCHT037Set>(db);
        case 38:
            return std::make_unique<CCHT039Set>(db);
        case 44:
            return std::make_unique<CCHT045Set>(db);
        case 45:
            return std::make_unique<CCHT046Set>(db);
        // Null is an ordinary answer here, so a caller has to test the pointer before opening the
        // set.
        default:
            return nullptr;
    }
}
