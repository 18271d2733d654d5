#pragma once
// The subject tree's record set: the nine columns of ArcSubjectTree on the
// subject view's own connection, in ascending subject_id (the order the tree
// relies on: the root first, every parent before its children). NULL reads
// as "" or 0; texts keep at most 255 characters. Errors throw
// velt::db::DbError. UI thread.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class CTreeSet {
public:
    static constexpr int kMaxTextChars = 255;

    explicit CTreeSet(velt::db::Connection* pDatabase) : m_pDatabase(pDatabase) {}

    // "[ArcSubjectTree]".
    static QString GetDefaultSQL() { return QStringLiteral("[ArcSubjectTree]"); }
    // The statement the set runs.
    static QString GetSelectSQL();

    void Open();
    void Requery();
    void Close();
    bool IsOpen() const { return m_rs.isOpen(); }
    bool IsBOF() const { return m_rs.bof(); }
    bool IsEOF() const { return m_rs.eof(); }
    void MoveFirst();
    void MoveNext();

    std::int32_t m_subject_id = 0;
    QString m_subject_name;
    std::int32_t m_cnt_total = 0;
    std::int32_t m_cnt_filtered = 0;
    QString m_owner;
    QString m_comment;
    std::int32_t m_parent = 0;
    std::int32_t m_status = 0;
    QDateTime m_reg_date;

    velt::db::Connection* m_pDatabase = nullptr;

private:
    void DoFieldExchange();

    velt::db::Recordset m_rs;
};
