#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The little the typed-fields check needs to know of a C++ source: its text
// with comments and literals blanked, its function bodies with their names,
// classes and parameters, the classes and structs it declares with their
// members and bases, and the files it includes. Read from the text alone,
// without a compiler: good enough for the program's own tidy code.
namespace TypedFieldsCode {

struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
};

bool identChar(QChar c);

// The source with comments, preprocessor lines and the contents of string
// and character literals blanked (newlines kept), so offsets and lines stay.
QString masked(const QString &raw);

// The position just after the bracket that closes the one at `open`.
qsizetype closing(const QString &code, qsizetype open, qsizetype limit);
// The position of the bracket that opens the one closing at `close`.
qsizetype opening(const QString &code, qsizetype close, qsizetype floor);
// The comma-separated parts of a bracket's contents, at its own depth.
QList<Range> splitArgs(const QString &code, Range inside);
// The last identifier of a declaration ("const QString &text" -> "text").
QString lastIdentifier(const QString &s);
// The class a declared type names: "const QPointer<Foo> &" -> "Foo",
// "std::unique_ptr<ns::Bar>" -> "Bar", "auto" -> "auto".
QString baseType(const QString &type);
// Qt's own classes (QLineEdit, QSettings, …).
bool qtType(const QString &name);
bool textType(const QString &declaration);

struct Param {
    QString type;
    QString name;
    bool text = false; // a text type: QString, QVariant, char *, …
};

// One function body (lambdas inside it belong to it), or a lambda given a
// name.
struct Scope {
    Range body;
    QString name;
    QString className; // Class::name(…), or the class that holds an inline member
    QString ns; // the innermost named namespace around a free function
    bool member = false;
    bool fileLocal = false; // in an anonymous namespace, or a named lambda
    bool lambda = false;
    QList<Param> params;
    int required = 0; // parameters without a default
    QString valueParam; // setData(const QModelIndex &, const QVariant &value, …)
};

// A class or struct: its bases and its data members in declaration order.
struct ClassInfo {
    QStringList bases;
    QStringList members;
    QHash<QString, QString> memberType; // name -> declared type
};

class FileScan {
public:
    explicit FileScan(const QString &path, const QString &text);

    int lineOf(qsizetype pos) const;
    // The statement around a position: from the last ";", "{" or "}" before
    // it to the next ";" (or brace) after it.
    Range statementAt(qsizetype pos) const;
    QString rawOf(Range r) const;
    // The innermost scope holding a position, or nullptr.
    const Scope *scopeAt(qsizetype pos) const;

    QString path;
    QString raw;
    QString code;
    QList<Scope> scopes;
    QHash<QString, ClassInfo> classes;
    QStringList includes; // as written: "users/staff_kind.h"
    QList<qsizetype> lineStarts;
};

// The classes of every file together: which derives from which, and the
// class a name in a function stands for.
class Types {
public:
    void add(const FileScan &file);
    bool contains(const QString &cls) const;
    const ClassInfo *info(const QString &cls) const;

    bool derivesFrom(const QString &cls, const QString &base, int depth = 0) const;
    // A call on an object of class `a` may reach a member of `b`: the same
    // class, a base, or a class derived from it (through an interface).
    bool related(const QString &a, const QString &b) const;
    // The class that declares `member` for an object of class `cls`.
    QString ownerOf(const QString &cls, const QString &member, int depth = 0) const;
    QString memberTypeOf(const QString &cls, const QString &member) const;
    // A parameter of the scope or a variable declared in it.
    bool isLocal(const FileScan &f, const Scope &s, const QString &name) const;
    // The class of the object `name` names at `pos` (a local, a parameter, a
    // member of the scope's class, `this`), or empty.
    QString typeOf(const FileScan &f, const Scope &s, const QString &name, qsizetype pos, int depth = 0) const;

private:
    // The last declaration of `name` in the scope before `pos`: its type,
    // and the position after the name.
    bool localDeclaration(
        const FileScan &f, const Scope &s, const QString &name, qsizetype pos, QString *type, qsizetype *after) const;
    // The class an `auto` declaration is given.
    QString autoType(const FileScan &f, const Scope &s, qsizetype after, int depth) const;

    QHash<QString, ClassInfo> m_classes;
    mutable QHash<QString, QRegularExpression> m_declarations; // by name
};

} // namespace TypedFieldsCode
