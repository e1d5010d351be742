#include "util/filename.h"

#include <QFile>
#include <QTextCodec>

namespace util {

namespace {

// An escaped byte b (0x80 to 0xFF) becomes U+EF00 + b, a private-use character: valid UTF-16, so every
// text operation (a file dialog's name filter among them) takes the name as it takes any other.
constexpr ushort escapeBase = 0xEF00;

bool isEscape(uint codePoint) { return codePoint >= escapeBase + 0x80 && codePoint <= escapeBase + 0xFF; }

// Length of the UTF-8 sequence that starts with this byte, 0 for a byte that starts none.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

enum class Sequence { Valid, Invalid, Cut };

// Whether data[i..] starts with a valid UTF-8 sequence, one that is invalid, or one that could still
// become valid but is cut off by the end of the data.
Sequence sequenceAt(const char *data, int size, int i, int *length, uint *codePoint)
{
    const uchar lead = uchar(data[i]);
    *length = sequenceLength(lead);
    if (*length == 0)
        return Sequence::Invalid;
    if (*length == 1) {
        *codePoint = lead;
        return Sequence::Valid;
    }
    static const uint minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    uint value = lead & (0xFF >> (*length + 1));
    for (int k = 1; k < *length; ++k) {
        if (i + k >= size)
            return Sequence::Cut;
        const uchar next = uchar(data[i + k]);
        if ((next & 0xC0) != 0x80)
            return Sequence::Invalid;
        value = (value << 6) | (next & 0x3F);
        // Overlong forms, surrogates and values beyond U+10FFFF are refused as early as they show.
        if (k == 1 && ((*length == 3 && value < (0x800 >> 6)) || (*length == 4 && value < (0x10000 >> 12)) ||
                       (*length == 3 && value >= (0xD800 >> 6) && value <= (0xDFFF >> 6)) ||
                       (*length == 4 && value > (0x10FFFF >> 12))))
            return Sequence::Invalid;
    }
    if (value < minimum[*length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return Sequence::Invalid;
    *codePoint = value;
    return Sequence::Valid;
}

void appendCodePoint(QString &text, uint codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(ushort(codePoint));
    }
}

// UTF-8 with every byte of an invalid sequence escaped, and of a valid one that stands for an escape
// character itself, so that every escape character in a name stands for one byte. With keepCut, a sequence cut off by
// the end is not decoded: its length is returned and the caller keeps the bytes for the next chunk.
int decodeEscaped(const char *data, int size, QString &text, bool keepCut)
{
    text.reserve(text.size() + size);
    for (int i = 0; i < size;) {
        int length = 0;
        uint codePoint = 0;
        switch (sequenceAt(data, size, i, &length, &codePoint)) {
        case Sequence::Valid:
            if (!isEscape(codePoint)) {
                appendCodePoint(text, codePoint);
                i += length;
                break;
            }
            for (int k = 0; k < length; ++k)
                text += QChar(ushort(escapeBase + uchar(data[i + k])));
            i += length;
            break;
        case Sequence::Cut:
            if (keepCut)
                return size - i;
            Q_FALLTHROUGH();
        case Sequence::Invalid:
            text += QChar(ushort(escapeBase + uchar(data[i])));
            ++i;
            break;
        }
    }
    return 0;
}

void appendUtf8(QByteArray &bytes, uint codePoint)
{
    if (codePoint < 0x80) {
        bytes += char(codePoint);
    } else if (codePoint < 0x800) {
        bytes += char(0xC0 | (codePoint >> 6));
        bytes += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += char(0xE0 | (codePoint >> 12));
        bytes += char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += char(0x80 | (codePoint & 0x3F));
    } else {
        bytes += char(0xF0 | (codePoint >> 18));
        bytes += char(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += char(0x80 | (codePoint & 0x3F));
    }
}

// UTF-8 with every escape character turned back into its byte. A high surrogate at the end is kept in
// *pending when pending is given; a surrogate without its pair becomes `invalid`.
QByteArray encodeEscaped(const QChar *in, int length, ushort *pending, char invalid, int *invalidCount)
{
    QByteArray bytes;
    bytes.reserve(length);
    ushort high = pending ? *pending : 0;
    auto refuse = [&] {
        bytes += invalid;
        ++*invalidCount;
    };
    for (int i = 0; i < length; ++i) {
        const ushort unit = in[i].unicode();
        if (high) {
            const ushort previous = high;
            high = 0;
            if (QChar::isLowSurrogate(unit)) {
                appendUtf8(bytes, QChar::surrogateToUcs4(previous, unit));
                continue;
            }
            refuse();
        }
        if (QChar::isHighSurrogate(unit))
            high = unit;
        else if (QChar::isLowSurrogate(unit))
            refuse();
        else if (isEscape(unit))
            bytes += char(unit - escapeBase);
        else
            appendUtf8(bytes, unit);
    }
    if (pending)
        *pending = high;
    else if (high)
        refuse();
    return bytes;
}

// The locale codec where names are UTF-8: decodes as fileNameFromBytes and encodes as fileNameBytes.
// A stream decoded in chunks keeps a sequence cut at a chunk's end for the next chunk, in the
// converter state's data, and a high surrogate at a chunk's end likewise when encoding. The count of
// kept units is not reported as remaining characters: Qt lists a folder entry only when its name
// decodes with none remaining, and a name is never continued by a next chunk.
class FileNameCodec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("zk-UTF-8-file-names"); }
    int mibEnum() const override { return -1106; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        QString text;
        if (!state) {
            decodeEscaped(in, length, text, false);
            return text;
        }
        // state_data[0]: count of kept bytes, state_data[1]: the bytes.
        QByteArray data;
        const uint kept = state->state_data[0];
        for (uint k = 0; k < kept && k < 3; ++k)
            data += char((state->state_data[1] >> (8 * k)) & 0xFF);
        data.append(in, length);
        const int cut = decodeEscaped(data.constData(), data.size(), text, true);
        state->state_data[0] = uint(cut);
        state->state_data[1] = 0;
        for (int k = 0; k < cut; ++k)
            state->state_data[1] |= uint(uchar(data.at(data.size() - cut + k))) << (8 * k);
        return text;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        int invalid = 0;
        if (!state)
            return encodeEscaped(in, length, nullptr, '?', &invalid);
        // state_data[2]: a high surrogate kept from the last chunk, 0 for none.
        ushort pending = ushort(state->state_data[2]);
        const QByteArray bytes =
            encodeEscaped(in, length, &pending, (state->flags & ConvertInvalidToNull) ? '\0' : '?', &invalid);
        state->state_data[2] = pending;
        state->invalidChars += invalid;
        return bytes;
    }
};

// Whether the platform names files in UTF-8 (106: its number), before or after this file's codec took over.
bool namesAreUtf8()
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return codec && (codec->mibEnum() == 106 || dynamic_cast<const FileNameCodec *>(codec));
}

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    if (!namesAreUtf8())
        return QFile::decodeName(bytes);
    QString name;
    decodeEscaped(bytes.constData(), bytes.size(), name, false);
    return name;
}

QByteArray fileNameBytes(const QString &name)
{
    if (!namesAreUtf8())
        return QFile::encodeName(name);
    int invalid = 0;
    return encodeEscaped(name.constData(), name.size(), nullptr, '?', &invalid);
}

void useFileNamesAsGiven()
{
    static const bool installed = [] {
        const QTextCodec *platform = QTextCodec::codecForLocale();
        // 106: UTF-8. Other platform encodings give every byte a character already.
        if (!platform || platform->mibEnum() != 106)
            return false;
        // Qt owns its codecs once they are made.
        QTextCodec::setCodecForLocale(new FileNameCodec);
        return true;
    }();
    (void)installed;
}

} // namespace util
