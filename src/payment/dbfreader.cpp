#include "payment/dbfreader.h"

#include "common/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <shapefil.h>

using namespace Qt::StringLiterals;

namespace {

// The upper halves of the two fixed code pages; the lower half is ASCII in both.
// Kept here so that decoding never depends on the converters a Qt build carries.
// clang-format off
constexpr std::array<char16_t, 128> kIbm866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr std::array<char16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// All 256 bytes, so that decoding is one look-up a byte without a branch.
constexpr std::array<char16_t, 256> fullTable(const std::array<char16_t, 128> &upper) {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 128; ++byte) {
        table[byte] = char16_t(byte);
        table[byte + 128] = upper[byte];
    }
    return table;
}
constexpr auto kFullIbm866 = fullTable(kIbm866);
constexpr auto kFullWindows1251 = fullTable(kWindows1251);

constexpr int kFileHeaderSize = 32;
constexpr int kFieldDescriptorSize = 32;
constexpr char kHeaderTerminator = 0x0D;

enum class Page { Ibm866, Windows1251, Converter };

struct CodePage {
    Page page = Page::Ibm866;
    QString name = u"IBM866"_s;
};

CodePage fixedPage(Page page) {
    return page == Page::Windows1251 ? CodePage{Page::Windows1251, u"windows-1251"_s}
                                     : CodePage{Page::Ibm866, u"IBM866"_s};
}

QString displayPath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString &path, const QString &what) {
    throw OrvexError(u"Файл «%1»: %2"_s.arg(displayPath(path), what));
}

// The language-driver byte names a code page only for the two Russian pages.
std::optional<Page> pageOfLanguageDriver(quint8 id) {
    switch (id) {
    case 0x26:
    case 0x65:
        return Page::Ibm866;
    case 0x57:
    case 0xC9:
        return Page::Windows1251;
    default:
        return std::nullopt;
    }
}

// The ".cpg" file beside the table, found regardless of letter case.
QString codePageFileOf(const QString &tablePath) {
    const QFileInfo table(tablePath);
    const QString wanted = table.completeBaseName() + u".cpg"_s;
    const QStringList names = table.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return table.dir().filePath(name);
    }
    return {};
}

CodePage codePageOfText(const QString &tablePath, const QString &cpgPath, const QString &text) {
    static const QRegularExpression fixed(u"^(?:CP|IBM|OEM|DOS|WINDOWS-?|ANSI\\s*)?(866|1251)$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = fixed.match(text);
    if (match.hasMatch())
        return fixedPage(match.captured(1) == u"866"_s ? Page::Ibm866 : Page::Windows1251);
    if (QStringDecoder(text.toLatin1().constData()).isValid())
        return CodePage{Page::Converter, text};
    fail(tablePath, u"кодовая страница «%1» из файла «%2» неизвестна"_s.arg(
                        text, QFileInfo(cpgPath).fileName()));
}

CodePage detectCodePage(const QString &tablePath, quint8 languageDriver) {
    const QString cpgPath = codePageFileOf(tablePath);
    if (!cpgPath.isEmpty()) {
        QFile cpg(cpgPath);
        if (!cpg.open(QIODevice::ReadOnly))
            fail(tablePath, u"не удалось прочитать файл кодовой страницы «%1»"_s.arg(
                                QFileInfo(cpgPath).fileName()));
        const QString text = QString::fromLatin1(cpg.read(64)).trimmed();
        // An empty file names nothing; the header may still.
        if (!text.isEmpty())
            return codePageOfText(tablePath, cpgPath, text);
    }
    return fixedPage(pageOfLanguageDriver(languageDriver).value_or(Page::Ibm866));
}

// The version bytes of dBase III and its successors that keep the same record layout.
bool knownVersion(quint8 version) {
    switch (version) {
    case 0x02: // FoxBASE
    case 0x03: // dBase III, no memo
    case 0x04: // dBase IV
    case 0x05: // dBase V
    case 0x30: // Visual FoxPro
    case 0x31:
    case 0x83: // dBase III with memo
    case 0x8B: // dBase IV with memo
    case 0xF5: // FoxPro with memo
        return true;
    default:
        return false;
    }
}

// What the header says, checked against the file itself.
struct Header {
    quint8 languageDriver = 0;
    int recordCount = 0;
    int recordLength = 0;
    QDate lastUpdate;
    QList<DbfField> fields;
};

bool isNumeric(char type) {
    return type == 'N' || type == 'F';
}

// Clipper and FoxPro keep the high byte of a character field's width where numbers keep
// their decimals, for fields wider than 255; other writers leave a display hint there.
// The record length tells which: the wide reading is taken only when it adds up.
void widenCharacterFields(Header &header) {
    int offset = 1;
    QList<DbfField> wide = header.fields;
    for (DbfField &field : wide) {
        if (!isNumeric(field.type)) {
            field.width += field.decimals * 256;
            field.decimals = 0;
        }
        field.offset = offset;
        offset += field.width;
    }
    if (offset == header.recordLength)
        header.fields = wide;
}

Header readHeader(const QString &path) {
    QFile file(path);
    if (!QFileInfo::exists(path))
        fail(path, u"файл не найден"_s);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, u"файл не удалось открыть для чтения"_s);
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(kFileHeaderSize);
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    // The update date is part of the check: writers leave it zero at most.
    if (head.size() < kFileHeaderSize || !knownVersion(bytes[0]) || bytes[2] > 12 || bytes[3] > 31)
        fail(path, u"это не таблица dBase или её заголовок повреждён"_s);

    Header header;
    header.languageDriver = bytes[29];
    const int year = bytes[1] < 80 ? 2000 + bytes[1] : 1900 + bytes[1];
    header.lastUpdate = QDate(year, bytes[2], bytes[3]);
    const quint32 records = qFromLittleEndian<quint32>(bytes + 4);
    const int headerLength = qFromLittleEndian<quint16>(bytes + 8);
    header.recordLength = qFromLittleEndian<quint16>(bytes + 10);
    if (headerLength < kFileHeaderSize + 1 || headerLength > fileSize || header.recordLength < 1)
        fail(path, u"заголовок таблицы повреждён"_s);

    const QByteArray descriptors = file.read(headerLength - kFileHeaderSize);
    int offset = 1;
    for (qsizetype at = 0;; at += kFieldDescriptorSize) {
        if (at >= descriptors.size())
            fail(path, u"описание полей таблицы повреждено"_s);
        if (descriptors.at(at) == kHeaderTerminator)
            break;
        if (at + kFieldDescriptorSize > descriptors.size())
            fail(path, u"описание полей таблицы повреждено"_s);
        const auto *field = reinterpret_cast<const uchar *>(descriptors.constData() + at);
        DbfField def;
        def.name = QString::fromLatin1(reinterpret_cast<const char *>(field),
                                       qstrnlen(reinterpret_cast<const char *>(field), 11))
                       .trimmed();
        def.type = static_cast<char>(field[11]);
        def.width = field[16];
        def.decimals = field[17];
        def.offset = offset;
        offset += def.width;
        if (def.name.isEmpty() || def.width == 0)
            fail(path, u"описание полей таблицы повреждено"_s);
        header.fields.append(def);
    }
    if (!header.fields.isEmpty() && offset != header.recordLength)
        widenCharacterFields(header);
    if (header.fields.isEmpty() || offset > header.recordLength)
        fail(path, u"описание полей таблицы повреждено"_s);

    const qint64 room = (fileSize - headerLength) / header.recordLength;
    if (records > room || records > quint32(std::numeric_limits<int>::max()))
        fail(path, u"файл обрезан или повреждён: в заголовке указано записей: %1, а данных в файле "
                   u"только на %2"_s.arg(records)
                       .arg(room));
    header.recordCount = static_cast<int>(records);
    return header;
}

// shapelib reads through these hooks from a memory map of the file: a record costs a
// copy, not a seek and a read. Only reading is offered.
struct MappedFile {
    QFile file;
    const uchar *data = nullptr;
    qint64 size = 0;
    qint64 position = 0;
};

MappedFile *mapped(SAFile handle) {
    return reinterpret_cast<MappedFile *>(handle);
}

// shapelib opens "<base>.dbf" or "<base>.DBF" only, while the distribution files also
// come as "BNKSEEK.Dbf": the open hook hands it the table being opened under any
// letter case of that name. Set only while DBFOpenLL runs on this thread.
thread_local const QByteArray *t_openingTable = nullptr;

SAFile mappedOpen(const char *name, const char *access) {
    if (std::strpbrk(access, "wa+"))
        return nullptr;
    const bool table = t_openingTable && qstricmp(name, t_openingTable->constData()) == 0;
    auto file = std::make_unique<MappedFile>();
    file->file.setFileName(QFile::decodeName(table ? t_openingTable->constData() : name));
    if (!file->file.open(QIODevice::ReadOnly))
        return nullptr;
    file->size = file->file.size();
    if (file->size > 0) {
        file->data = file->file.map(0, file->size);
        if (!file->data)
            return nullptr;
    }
    return reinterpret_cast<SAFile>(file.release());
}

SAOffset mappedRead(void *buffer, SAOffset size, SAOffset count, SAFile handle) {
    MappedFile *file = mapped(handle);
    if (size == 0 || file->position >= file->size)
        return 0;
    const auto left = static_cast<SAOffset>(file->size - file->position);
    const SAOffset items = std::min(count, left / size);
    std::memcpy(buffer, file->data + file->position, items * size);
    file->position += static_cast<qint64>(items * size);
    return items;
}

SAOffset mappedWrite(void *, SAOffset, SAOffset, SAFile) {
    return 0;
}

SAOffset mappedSeek(SAFile handle, SAOffset offset, int whence) {
    MappedFile *file = mapped(handle);
    const qint64 base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
    const qint64 target = base + static_cast<qint64>(offset);
    if (target < 0)
        return static_cast<SAOffset>(-1);
    file->position = target;
    return 0;
}

SAOffset mappedTell(SAFile handle) {
    return static_cast<SAOffset>(mapped(handle)->position);
}
int mappedFlush(SAFile) {
    return 0;
}

int mappedClose(SAFile handle) {
    delete mapped(handle);
    return 0;
}

int noRemove(const char *) {
    return -1;
}

// shapelib reports through this hook as well as through its return values; the
// return values are what the reader acts on, and the hook keeps stderr clean.
void quietShapelibError(const char *) {}

SAHooks readOnlyHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = mappedOpen;
    hooks.FRead = mappedRead;
    hooks.FWrite = mappedWrite;
    hooks.FSeek = mappedSeek;
    hooks.FTell = mappedTell;
    hooks.FFlush = mappedFlush;
    hooks.FClose = mappedClose;
    hooks.Remove = noRemove;
    hooks.Error = quietShapelibError;
    return hooks;
}

// Blanks and NULs end a character field; the scan goes eight bytes at a time because
// most of a wide name field is padding.
QByteArrayView trimmedRight(QByteArrayView text) {
    qsizetype size = text.size();
    constexpr quint64 kBlanks = 0x2020202020202020ULL;
    while (size >= 8) {
        quint64 word;
        std::memcpy(&word, text.data() + size - 8, 8);
        if (word != kBlanks)
            break;
        size -= 8;
    }
    while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\0'))
        --size;
    return text.first(size);
}

QByteArrayView trimmed(QByteArrayView text) {
    text = trimmedRight(text);
    qsizetype start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return text.sliced(start);
}

std::optional<int> digits(QByteArrayView text) {
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        result = result * 10 + (c - '0');
    }
    return result;
}

} // namespace

struct DbfReader::Private {
    QString path;
    Header header;
    CodePage codePage;
    mutable std::optional<QStringDecoder> converter;
    DBFHandle handle = nullptr;
    const char *record = nullptr;
    int recordIndex = -1;

    QString decode(QByteArrayView bytes) const;
    [[noreturn]] void badValue(int field, QByteArrayView raw, const QString &kind) const;
};

QString DbfReader::Private::decode(QByteArrayView bytes) const {
    if (converter)
        return converter->decode(bytes);
    const auto &table = codePage.page == Page::Windows1251 ? kFullWindows1251 : kFullIbm866;
    QString text(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table[in[i]];
    return text;
}

void DbfReader::Private::badValue(int field, QByteArrayView raw, const QString &kind) const {
    fail(path, u"запись %1, поле %2: значение «%3» не является %4"_s.arg(recordIndex + 1)
                   .arg(header.fields.at(field).name, decode(raw), kind));
}

DbfReader::DbfReader(const QString &path) : d(std::make_unique<Private>()) {
    d->path = path;
    d->header = readHeader(path);
    d->codePage = detectCodePage(path, d->header.languageDriver);
    if (d->codePage.page == Page::Converter)
        d->converter.emplace(d->codePage.name.toLatin1().constData(),
                             QStringConverter::Flag::Stateless);

    SAHooks hooks = readOnlyHooks();
    const QByteArray nativePath = QFile::encodeName(path);
    t_openingTable = &nativePath;
    d->handle = DBFOpenLL(nativePath.constData(), "rb", &hooks);
    t_openingTable = nullptr;
    if (!d->handle)
        fail(path, u"таблицу dBase не удалось открыть"_s);
    // shapelib read the same header; a disagreement means the file changed under us.
    if (DBFGetRecordCount(d->handle) != d->header.recordCount ||
        DBFGetFieldCount(d->handle) != d->header.fields.size()) {
        DBFClose(d->handle);
        d->handle = nullptr;
        fail(path, u"заголовок таблицы повреждён"_s);
    }
}

DbfReader::~DbfReader() {
    if (d->handle)
        DBFClose(d->handle);
}

const QString &DbfReader::path() const {
    return d->path;
}
const QList<DbfField> &DbfReader::fields() const {
    return d->header.fields;
}
int DbfReader::recordCount() const {
    return d->header.recordCount;
}
QDate DbfReader::lastUpdate() const {
    return d->header.lastUpdate;
}
QString DbfReader::codePage() const {
    return d->codePage.name;
}

int DbfReader::fieldIndex(const QString &name) const {
    for (qsizetype i = 0; i < d->header.fields.size(); ++i) {
        if (d->header.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool DbfReader::isSupportedType(char type) {
    return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L';
}

bool DbfReader::readRecord(int index) {
    if (index < 0 || index >= d->header.recordCount)
        fail(d->path, u"записи %1 в таблице нет"_s.arg(index + 1));
    d->record = DBFReadTuple(d->handle, index);
    d->recordIndex = index;
    if (!d->record)
        fail(d->path, u"не удалось прочитать запись %1"_s.arg(index + 1));
    return d->record[0] != '*';
}

QVariant DbfReader::value(int field) const {
    Q_ASSERT(d->record && field >= 0 && field < d->header.fields.size());
    const DbfField &def = d->header.fields.at(field);
    const QByteArrayView raw(d->record + def.offset, def.width);
    switch (def.type) {
    case 'C': {
        const QByteArrayView text = trimmedRight(raw);
        if (text.isEmpty())
            return QVariant(QMetaType::fromType<QString>());
        return d->decode(text);
    }
    case 'N':
    case 'F': {
        const QByteArrayView text = trimmed(raw);
        if (text.isEmpty())
            return QVariant(QMetaType::fromType<double>());
        const char *end = text.data() + text.size();
        if (def.decimals == 0) {
            qlonglong whole = 0;
            const auto [at, error] = std::from_chars(text.data(), end, whole);
            if (error == std::errc() && at == end)
                return whole;
        }
        double number = 0;
        const auto [at, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || at != end)
            d->badValue(field, raw, u"числом"_s);
        return number;
    }
    case 'D': {
        const QByteArrayView text = trimmed(raw);
        if (text.isEmpty() || text == "00000000")
            return QVariant(QMetaType::fromType<QDate>());
        const auto year = text.size() == 8 ? digits(text.first(4)) : std::nullopt;
        const auto month = year ? digits(text.sliced(4, 2)) : std::nullopt;
        const auto day = month ? digits(text.sliced(6, 2)) : std::nullopt;
        const QDate date = day ? QDate(*year, *month, *day) : QDate();
        if (!date.isValid())
            d->badValue(field, raw, u"датой"_s);
        return date;
    }
    case 'L': {
        const char flag = def.width > 0 ? raw[0] : ' ';
        if (flag == 'T' || flag == 't' || flag == 'Y' || flag == 'y')
            return true;
        if (flag == 'F' || flag == 'f' || flag == 'N' || flag == 'n')
            return false;
        if (flag == ' ' || flag == '?')
            return QVariant(QMetaType::fromType<bool>());
        d->badValue(field, raw, u"логическим значением"_s);
    }
    default:
        fail(d->path, u"поле %1 имеет тип «%2», который не поддерживается"_s.arg(
                          def.name, QString(QLatin1Char(def.type))));
    }
}

QString DbfReader::numberText(int field) const {
    Q_ASSERT(d->record && field >= 0 && field < d->header.fields.size());
    const DbfField &def = d->header.fields.at(field);
    Q_ASSERT(isNumeric(def.type));
    if (value(field).isNull())
        return {};
    return QString::fromLatin1(trimmed(QByteArrayView(d->record + def.offset, def.width)));
}
