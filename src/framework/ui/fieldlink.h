#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TDataSource;
class TField;

// What a data-aware control knows of its field: the data source, the field's name, and
// when to show the field again. The control changes the field only through the data
// source and shows it again only when the data set says so.
class TFieldLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldLink(QObject *parent = nullptr);

    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const { return m_source; }
    void setDataField(const QString &name);
    QString dataField() const { return m_fieldName; }
    // The field of the data source's open data set, or null.
    TField *field() const;
    // The data set is editing or inserting.
    bool editing() const;
    // The field may be changed now (editing, or automatic editing can start it).
    bool canModify() const;
    // Starts editing (insert on an empty data set) when automatic editing allows it.
    void edit();
    // Writes a value through the data source; throws the layer's error.
    void setValue(const QVariant &value);
    // Ctrl+Backspace: the record goes into editing and the field becomes null.
    void clearField();
    // A value of the control's is being written now (the change it causes is the user's).
    bool writing() const { return m_writing; }

    // Called to show the field (the record moved, the data set opened or closed, the
    // field changed from elsewhere, editing ended).
    std::function<void()> onShow;
    // Called before the data set posts: write any text the user is typing.
    std::function<void()> onUpdate;
    // Called when the data set's state changes.
    std::function<void()> onStateChange;

private:
    void bind();
    void show();

    QPointer<TDataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_writing = false;
};
