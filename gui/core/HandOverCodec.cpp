/*
 * Builds and parses the hand-over frame described in the header. EncodeHandOver writes each UTF-8
 * path with a NUL terminator behind a four-byte big-endian header whose top bit marks the origin.
 * DecodeHandOver reads the header, waits until the declared payload has arrived, and then splits
 * and checks every path. Because an Incomplete result changes nothing, decoding can be repeated on
 * a growing buffer until it gives Complete or Invalid.
 */
#include "gui/core/HandOverCodec.h"

#include <QStringDecoder>

#include <stdexcept>

namespace qorv {

namespace {

constexpr char Separator = '\0';
// A valid length never reaches this bit (MaxHandOverPayload is far below it), so it is free to carry the origin.
constexpr quint32 FileManagerEntryBit = 0x80000000u;

void AppendBigEndian32(QByteArray& out, quint32 value) {
    // Writes the most significant byte first: a length of 5 from the file managers' entry gives 80
    // 00 00 05.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

quint32 ReadBigEndian32(QByteArrayView data) {
    quint32 value = 0;
    for (qsizetype i = 0; i < HandOverHeaderSize; ++i)
        value = (value << 8) | static_cast<quint8>(data[i]);
    return value;
}

// A path is refused unless it is valid UTF-8 throughout; a replacement character would name another file.
bool DecodePath(QByteArrayView bytes, QStringList& paths) {
    // An empty slice means two NULs in a row or a leading NUL, that is, an empty path.
    if (bytes.isEmpty()) return false;
    // Stateless keeps each path's decoding independent of the previous one, so hasError refers to
    // these bytes only.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString path = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    paths.append(std::move(path));
    return true;
}

} // namespace

QByteArray EncodeHandOver(const QStringList& paths, THandOverOrigin origin) {
    QByteArray payload;
    for (const QString& path : paths) {
        // A NUL inside a path would split it into two paths on decoding.
        if (path.isEmpty() || path.contains(QChar(0)))
            throw std::invalid_argument("a handed-over path must be non-empty and hold no NUL character");
        const QByteArray bytes = path.toUtf8();
        // The check compares against the room left instead of adding sizes, since payload.size()
        // never exceeds MaxHandOverPayload.
        if (bytes.size() + 1 > MaxHandOverPayload - payload.size())
            throw std::length_error("the handed-over paths exceed the size of one message");
        payload.append(bytes);
        payload.append(Separator);
    }
    QByteArray frame;
    frame.reserve(HandOverHeaderSize + payload.size());
    const quint32 originBit = origin == THandOverOrigin::FileManagerEntry ? FileManagerEntryBit : 0;
    AppendBigEndian32(frame, originBit | static_cast<quint32>(payload.size()));
    frame.append(payload);
    return frame;
}

THandOverFrame DecodeHandOver(QByteArrayView data) {
    THandOverFrame frame;
    // Fewer bytes than a header: Incomplete, with FrameSize still 0.
    if (data.size() < HandOverHeaderSize) return frame;
    const quint32 header = ReadBigEndian32(data);
    // The origin bit is masked off before the length is judged, so an entry frame is not mistaken
    // for an over-long one.
    const quint32 declared = header & ~FileManagerEntryBit;
    if (declared > static_cast<quint32>(MaxHandOverPayload)) {
        frame.State = THandOverFrameState::Invalid;
        return frame;
    }
    const auto payloadSize = static_cast<qsizetype>(declared);
    frame.FrameSize = HandOverHeaderSize + payloadSize;
    // FrameSize is already set here, so an Incomplete result tells the reader how many bytes the
    // whole frame needs.
    if (payloadSize > data.size() - HandOverHeaderSize) return frame;

    const QByteArrayView payload = data.sliced(HandOverHeaderSize, payloadSize);
    // From here every early return is Invalid, with FrameSize 0 and no paths.
    frame.State = THandOverFrameState::Invalid;
    frame.FrameSize = 0;
    // Because the last byte is a NUL, indexOf below always finds a separator and end never becomes
    // -1.
    if (!payload.isEmpty() && payload.back() != Separator) return frame;
    qsizetype start = 0;
    while (start < payload.size()) {
        const qsizetype end = payload.indexOf(Separator, start);
        if (!DecodePath(payload.sliced(start, end - start), frame.Paths)) {
            // Paths decoded before the bad one are dropped, so an Invalid frame never hands over
            // part of a list.
            frame.Paths.clear();
            return frame;
        }
        start = end + 1;
    }
    frame.State = THandOverFrameState::Complete;
    frame.Origin =
        (header & FileManagerEntryBit) != 0 ? THandOverOrigin::FileManagerEntry : THandOverOrigin::CommandLine;
    frame.FrameSize = HandOverHeaderSize + payloadSize;
    return frame;
}

} // namespace qorv
