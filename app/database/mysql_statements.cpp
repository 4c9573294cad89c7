/*
 * Runs writes as prepared statements directly on the client library's connection and keeps each
 * statement by its SQL text, so a repeated write is not prepared again. write finds or prepares
 * the statement, binds the values through Bound and executes it. An outcome with ran still false
 * means nothing was executed and the driver may run the SQL; once ran is true, the result or error
 * is final. The kept statements belong to one connection and are closed when another handle
 * arrives or forget is called.
 */
#include "mysql_statements.h"

#include <mysql.h>

#include <QByteArray>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The variant stores the pointer itself, so its data is read as a pointer to a MYSQL pointer. The
// type name is checked first because that cast is valid for no other content; a null result makes
// write leave the statement to the driver.
MYSQL *rawHandle(const QVariant &handle)
{
    // The driver's handle names the client library's type by its struct.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// Reads the text and number the library keeps on the statement, so it has to run before another
// call on that statement or its closing.
QSqlError errorOf(MYSQL_STMT *stmt, const char *what)
{
    return QSqlError(QString::fromLatin1(what), QString::fromUtf8(mysql_stmt_error(stmt)), QSqlError::StatementError,
        QString::number(mysql_stmt_errno(stmt)));
}

// What one execution binds, kept alive until it has run.
struct Bound {
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> ints;
    std::vector<double> reals;
    std::vector<QByteArray> bytes;
    std::vector<my_bool> nulls;
    std::vector<unsigned long> lengths;

    // False for a value this binding does not cover: the driver runs it.
    bool bind(const QVariantList &args)
    {
        // All arrays get their full size before any address is taken. Growing one inside the loop
        // could move its storage and leave earlier binds pointing at freed memory.
        const size_t n = size_t(args.size());
        binds.assign(n, MYSQL_BIND {});
        ints.assign(n, 0);
        reals.assign(n, 0);
        bytes.assign(n, QByteArray());
        nulls.assign(n, 0);
        lengths.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = args.at(qsizetype(i));
            MYSQL_BIND &b = binds[i];
            if (v.isNull()) {
                nulls[i] = 1;
                b.buffer_type = MYSQL_TYPE_NULL;
                b.is_null = &nulls[i];
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::LongLong:
            case QMetaType::Long:
                ints[i] = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::UChar:
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                // The bits are kept and is_unsigned tells the library how to read them:
                // 18446744073709551615 is stored as -1 and still arrives as the large number.
                ints[i] = static_cast<long long>(v.toULongLong());
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.is_unsigned = 1;
                b.buffer = &ints[i];
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                reals[i] = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &reals[i];
                break;
            case QMetaType::QString:
                bytes[i] = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                break;
            case QMetaType::QByteArray:
                bytes[i] = v.toByteArray();
                b.buffer_type = MYSQL_TYPE_BLOB;
                break;
            default:
                // Dates and other types not listed end up here. Nothing has been sent yet, so the
                // driver can still run the statement.
                return false;
            }
            if (b.buffer_type == MYSQL_TYPE_STRING || b.buffer_type == MYSQL_TYPE_BLOB) {
                // The length is passed explicitly, so a zero byte inside the data does not cut the
                // value short.
                lengths[i] = static_cast<unsigned long>(bytes[i].size());
                b.buffer = bytes[i].data();
                b.buffer_length = lengths[i];
                b.length = &lengths[i];
            }
        }
        return true;
    }
};

} // namespace

struct MysqlStatements::Kept {
    MYSQL *owner = nullptr;
    // nullptr: a statement the driver runs (it returns rows).
    std::unordered_map<QString, MYSQL_STMT *> bySql;
    Bound bound;

    // Also called with nothing kept. Null entries only mark SQL for the driver and have nothing to
    // close.
    void closeAll()
    {
        for (auto &[sql, stmt] : bySql) {
            if (stmt)
                mysql_stmt_close(stmt);
        }
        bySql.clear();
    }
};

MysqlStatements::MysqlStatements()
    : m(std::make_unique<Kept>())
{
}

MysqlStatements::~MysqlStatements()
{
    m->closeAll();
}

// Clears the owner too: a new connection may get the address of the old one, and the comparison in
// write could not tell them apart.
void MysqlStatements::forget()
{
    m->closeAll();
    m->owner = nullptr;
}

MysqlStatements::Outcome MysqlStatements::write(const QVariant &handle, const QString &sql, const QVariantList &args)
{
    Outcome out;
    MYSQL *mysql = rawHandle(handle);
    if (!mysql)
        return out;
    // A prepared statement is valid only on the connection that made it, so a changed handle drops
    // them all.
    if (mysql != m->owner) {
        m->closeAll();
        m->owner = mysql;
    }
    auto it = m->bySql.find(sql);
    if (it == m->bySql.end()) {
        // Limits how many statements stay open on the server: with 201 kept, the next new SQL text
        // closes them all and starts the collection again.
        if (m->bySql.size() > 200)
            m->closeAll();
        MYSQL_STMT *stmt = mysql_stmt_init(mysql);
        if (!stmt)
            return out;
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(stmt, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            // The driver prepares it again and reports in its own words.
            mysql_stmt_close(stmt);
            return out;
        }
        // A statement with result columns is remembered as null, so later calls with the same text
        // go to the driver without another prepare.
        if (mysql_stmt_field_count(stmt) != 0) {
            mysql_stmt_close(stmt);
            stmt = nullptr;
        }
        it = m->bySql.emplace(sql, stmt).first;
    }
    MYSQL_STMT *stmt = it->second;
    // The library reads as many binds as the statement has parameters, so a shorter argument list
    // would make it read past the array.
    if (!stmt || mysql_stmt_param_count(stmt) != static_cast<unsigned long>(args.size()))
        return out;
    Bound &bound = m->bound;
    if (!bound.bind(args))
        return out;
    if (!bound.binds.empty() && mysql_stmt_bind_param(stmt, bound.binds.data()))
        return out; // nothing sent: the driver runs it
    // Set before executing because from here the server may have stored the write, even if the
    // answer is an error. Running it again could store it twice.
    out.ran = true;
    if (mysql_stmt_execute(stmt) != 0) {
        out.error = errorOf(stmt, "Unable to execute statement");
        return out;
    }
    out.written.rowsAffected = static_cast<int>(mysql_stmt_affected_rows(stmt));
    // An id of 0 means no automatic number was generated, as with an UPDATE, so lastInsertId stays
    // unset.
    if (const my_ulonglong id = mysql_stmt_insert_id(stmt))
        out.written.lastInsertId = QVariant(quint64(id));
    return out;
}
