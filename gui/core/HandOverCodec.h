// The message a second start of the desktop program, or the file managers' entry (qorv-send), sends to the
// running window: the paths it was given, so that they are added there instead of in a new window.
//
// Frame layout (all of it one message on one connection):
//   4 bytes  big-endian: bit 31 the origin (set: the file managers' entry), bits 0 to 30 the payload length N,
//            N <= MaxHandOverPayload
//   N bytes  every path as UTF-8 followed by one NUL byte, in the order given
// An empty list is a frame with N = 0. NUL is the only byte a Linux path cannot hold, so any name survives,
// carriage returns and line feeds included; no path is cut to a length.
// The receiver answers a complete frame with the one byte HandOverAcknowledgement once it holds the paths; the window
// handles them afterwards, when it is free to.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace qorv {

// Large enough for many thousands of long paths, small enough that a broken sender cannot make the window
// allocate without bound.
inline constexpr qsizetype MaxHandOverPayload = 64 * 1024 * 1024;
inline constexpr qsizetype HandOverHeaderSize = 4;
inline constexpr char HandOverAcknowledgement = '\x06';

// Who hands the paths over decides what a method list among them is. A start of the program opens a ".qorv" file
// given first as its method list, as its own command line would; the file managers' entry adds every path as an
// item, method lists too: it offers "Add to Quorvane" for whatever is selected.
enum class THandOverOrigin { CommandLine, FileManagerEntry };

// Throws std::invalid_argument for an empty path or one holding U+0000 (neither can name a file), and
// std::length_error when the payload would exceed MaxHandOverPayload.
QByteArray EncodeHandOver(const QStringList& paths, THandOverOrigin origin = THandOverOrigin::CommandLine);

enum class THandOverFrameState {
    Incomplete, // more bytes are needed; nothing wrong so far
    Complete,
    Invalid // over-long, a path that is empty or not UTF-8, or a payload not ending in NUL
};

struct THandOverFrame {
    THandOverFrameState State = THandOverFrameState::Incomplete;
    QStringList Paths; // when Complete
    THandOverOrigin Origin = THandOverOrigin::CommandLine;
    // The bytes the whole frame takes from the start of the data: when Complete, and when Incomplete once the
    // header has arrived (0 before), so that a reader can ask for exactly the rest.
    qsizetype FrameSize = 0;
};

// Decodes the frame at the start of `data`, which may hold only its first bytes so far. An over-long length is
// reported as Invalid as soon as the header has arrived, before the payload is waited for.
THandOverFrame DecodeHandOver(QByteArrayView data);

} // namespace qorv
