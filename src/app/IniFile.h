#pragma once

#include <QList>
#include <QString>

// A plain INI file: "[Section]" lines and "Key=Value" lines, read and written as they
// stand. Sections and keys keep their order; new ones are appended. (QSettings is not
// used because it treats a section named "General" specially.)
class IniFile {
public:
    explicit IniFile(QString path);

    // A settings file holds a few dozen keys; a larger file is not read.
    static constexpr qint64 MaxSize = 1024 * 1024;

    // Reads the file; a missing or unreadable file, or one over MaxSize, leaves it empty.
    // Returns false then.
    bool Load();
    // Whether the last Load found the file over MaxSize (and its size).
    bool TooBig() const { return m_tooBigSize >= 0; }
    qint64 TooBigSize() const { return m_tooBigSize; }
    // Writes the whole file atomically. Raises FileError (and leaves the old file) on failure.
    void Save() const;

    bool Contains(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // An absent key or a value that is not a whole number gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Stored as an integer: non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    const QString& Path() const { return m_path; }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Entry* Find(const QString& section, const QString& key) const;

    QString m_path;
    QList<Section> m_sections;
    qint64 m_tooBigSize = -1;
};
