/*
 * Walks the subject table row by row, copying the current row into the public members. Open and
 * the two moves refill them through DoFieldExchange, so callers test IsEOF before using them.
 */
#include "main/shell/CTreeSet.h"

#include "platform/db/DbError.h"

namespace {
std::int32_t Long(const velt::db::Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    // A value that cannot be converted counts as 0, so one bad cell does not stop the read.
    try {
        return v.toInt32();
    } catch (const std::exception&) {
        return 0;
    }
}
QString Text(const velt::db::Variant& v) {
    if (v.isNull() || v.isEmpty()) return {};
    return QString::fromStdString(v.toString()).left(CTreeSet::kMaxTextChars);
}
}  // namespace

QString CTreeSet::GetSelectSQL() {
    // Sorted explicitly: the tree places parents before their children.
    return QStringLiteral(
        "SELECT [subject_id],[subject_name],[cnt_total],[cnt_filtered],[owner],[comment],[parent],[status],[reg_date]"
        " FROM ") +
           GetDefaultSQL() + QStringLiteral(" ORDER BY [subject_id]");
}

void CTreeSet::Open() {
    if (!m_pDatabase) throw velt::db::DbError("The record set has no open database.");
    m_rs.open(*m_pDatabase, GetSelectSQL().toStdString());
    if (!m_rs.eof()) DoFieldExchange();
}

void CTreeSet::Requery() {
    Open();
}

void CTreeSet::Close() {
    m_rs.close();
}

void CTreeSet::MoveFirst() {
    if (m_rs.recordCount() == 0) return;
    m_rs.moveFirst();
    DoFieldExchange();
}

void CTreeSet::MoveNext() {
    m_rs.moveNext();
    // Past the last row the members keep that row's values.
    if (!m_rs.eof()) DoFieldExchange();
}

void CTreeSet::DoFieldExchange() {
    // The indexes follow the column order in GetSelectSQL; change both together.
    m_subject_id = Long(m_rs.field(0));
    m_subject_name = Text(m_rs.field(1));
    m_cnt_total = Long(m_rs.field(2));
    m_cnt_filtered = Long(m_rs.field(3));
    m_owner = Text(m_rs.field(4));
    m_comment = Text(m_rs.field(5));
    m_parent = Long(m_rs.field(6));
    m_status = Long(m_rs.field(7));
    // Text that is not an ISO date, or NULL, gives an invalid QDateTime.
    m_reg_date = QDateTime::fromString(Text(m_rs.field(8)), Qt::ISODate);
}
