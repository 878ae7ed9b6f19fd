// The hand-over frame: every path survives byte for byte, and a damaged or oversized frame is refused without
// being waited for or read past.
#include "gui/core/HandOverCodec.h"
#include "support/GuiTestEnvironment.h"

#include <stdexcept>

using namespace qorv;

namespace {

QString LongNonAsciiName() {
    // 300 bytes of UTF-8: "ü" and "€" take two and three bytes.
    QString name = QString::fromUtf8("Grüße-€-");
    while (name.toUtf8().size() < 296)
        name += QChar(u'x');
    name += ".txt";
    return name;
}

QByteArray Header(quint32 payloadSize) {
    QByteArray header;
    for (int shift = 24; shift >= 0; shift -= 8)
        header.append(static_cast<char>((payloadSize >> shift) & 0xFF));
    return header;
}

} // namespace

class HandOverCodecTest : public QObject {
    Q_OBJECT

private slots:
    void RoundTrip_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("300-byte non-ASCII name") << QStringList{"/home/user/" + LongNonAsciiName()};
        QTest::newRow("order kept, line breaks and blanks inside names")
            << QStringList{"/b/second", "/a/first with blanks", "/c/line\r\nbreak", QString::fromUtf8("/日本/語")};
    }
    void RoundTrip() {
        QFETCH(QStringList, paths);
        const QByteArray frame = EncodeHandOver(paths);
        const THandOverFrame decoded = DecodeHandOver(frame);
        QCOMPARE(decoded.State, THandOverFrameState::Complete);
        QCOMPARE(decoded.Paths, paths);
        QCOMPARE(decoded.FrameSize, frame.size());
    }

    // The file managers' entry marks its frames in the header's top bit; a frame without it (as every sender
    // wrote before) comes from a start of the program.
    void OriginTravelsInTheHeader() {
        const QByteArray entry = EncodeHandOver({"/a.qorv"}, THandOverOrigin::FileManagerEntry);
        QCOMPARE(entry.first(HandOverHeaderSize), QByteArray("\x80\0\0\x08", 4));
        const THandOverFrame decodedEntry = DecodeHandOver(entry);
        QCOMPARE(decodedEntry.State, THandOverFrameState::Complete);
        QCOMPARE(decodedEntry.Origin, THandOverOrigin::FileManagerEntry);
        QCOMPARE(decodedEntry.Paths, QStringList{"/a.qorv"});

        const THandOverFrame decodedStart = DecodeHandOver(Header(8) + QByteArray("/a.qorv\0", 8));
        QCOMPARE(decodedStart.State, THandOverFrameState::Complete);
        QCOMPARE(decodedStart.Origin, THandOverOrigin::CommandLine);
        QCOMPARE(EncodeHandOver({"/a.qorv"}), Header(8) + QByteArray("/a.qorv\0", 8));
        // The bit is no part of the length: over the cap with it is still over the cap.
        QCOMPARE(DecodeHandOver(Header(0x80000000u | (quint32(MaxHandOverPayload) + 1))).State,
                 THandOverFrameState::Invalid);
    }

    void EveryTruncatedFrameWaitsForMore() {
        const QByteArray frame = EncodeHandOver({"/a/" + LongNonAsciiName(), "/b"});
        for (qsizetype length = 0; length < frame.size(); ++length) {
            const THandOverFrame decoded = DecodeHandOver(QByteArrayView(frame).first(length));
            QCOMPARE(decoded.State, THandOverFrameState::Incomplete);
            QVERIFY(decoded.Paths.isEmpty());
            // Once the header is there, the reader knows how much is still missing.
            QCOMPARE(decoded.FrameSize, length < HandOverHeaderSize ? 0 : frame.size());
        }
    }

    void BytesAfterTheFrameAreNotPartOfIt() {
        const QByteArray frame = EncodeHandOver({"/a"});
        const THandOverFrame decoded = DecodeHandOver(frame + EncodeHandOver({"/b"}));
        QCOMPARE(decoded.State, THandOverFrameState::Complete);
        QCOMPARE(decoded.Paths, QStringList{"/a"});
        QCOMPARE(decoded.FrameSize, frame.size());
    }

    void InvalidFramesAreRefused_data() {
        QTest::addColumn<QByteArray>("data");
        // Refused from the header alone, before any of the announced payload arrives.
        QTest::newRow("one byte over the cap") << Header(quint32(MaxHandOverPayload) + 1);
        QTest::newRow("largest length") << Header(0xFFFFFFFF);
        QTest::newRow("last path not terminated") << Header(3) + QByteArray("/ab");
        QTest::newRow("empty path") << Header(4) + QByteArray("/a\0\0", 4);
        QTest::newRow("only a terminator") << Header(1) + QByteArray(1, '\0');
        QTest::newRow("invalid UTF-8") << Header(4) + QByteArray("/\xC3(\0", 4);
        QTest::newRow("overlong UTF-8 slash") << Header(4) + QByteArray("/\xC0\xAF\0", 4);
    }
    void InvalidFramesAreRefused() {
        QFETCH(QByteArray, data);
        const THandOverFrame decoded = DecodeHandOver(data);
        QCOMPARE(decoded.State, THandOverFrameState::Invalid);
        QVERIFY(decoded.Paths.isEmpty());
    }

    void LargestPayloadIsAccepted() {
        const THandOverFrame decoded = DecodeHandOver(Header(quint32(MaxHandOverPayload)));
        QCOMPARE(decoded.State, THandOverFrameState::Incomplete);
        QCOMPARE(decoded.FrameSize, HandOverHeaderSize + MaxHandOverPayload);
    }

    void PathsThatCannotBeFramedAreRefused() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EncodeHandOver({"/a", ""}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EncodeHandOver({QString("/a") + QChar(0) + "b"}));
    }
};

QORV_GUI_TEST_MAIN(HandOverCodecTest)
#include "HandOverCodecTest.moc"
