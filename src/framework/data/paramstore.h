#pragma once

#include <QString>
#include <QVariant>

class TADOConnection;

// The named parameters of a workplace: the table params (NAME, VALUE, both text) of
// the settings database. Keys ignore letter case and have one row each; every write
// goes to the database at once and nothing is kept here. Values are always bound as
// parameters. The main window owns one store and offers these operations under the
// same names.
class ParamStore {
public:
    explicit ParamStore(TADOConnection &settings);

    // Writes the value of the key: an existing row (found without regard to letter
    // case) takes the key in the caller's letter case and the value, otherwise a row is
    // added. An integer is stored as its decimal digits, a Boolean as "True" or "False"
    // (what LoadBoolParam reads back), a text unchanged.
    void SaveParam(const QString &key, const QVariant &value);

    // The stored value of the key, or the default when there is no row. A found row
    // wins even when its value is empty.
    // A value that is not a decimal integer throws ConversionError naming the text.
    int LoadIntParam(const QString &key, int defaultValue) const;
    // True when the value begins with "T", "t", "Y" or "y"; never fails on the value.
    bool LoadBoolParam(const QString &key, bool defaultValue) const;
    QString LoadStrParam(const QString &key, const QString &defaultValue) const;

    // The key and value of the stored row, if any (the key as it is stored).
    struct Row {
        bool found = false;
        QString name;
        QString value;
    };
    Row find(const QString &key) const;

    TADOConnection &connection() const { return *m_settings; }

private:
    TADOConnection *m_settings;
};
