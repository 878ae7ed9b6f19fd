// The column chooser's lists: what is offered per mode, moves between and within the lists, widths, the result.
#include "gui/core/ColumnChooser.h"
#include "core/Lang.h"
#include "support/GuiTestEnvironment.h"

using namespace qorv;

namespace {

// Labels each entry by its field when it has one and by its caption otherwise. Custom columns
// therefore show as their field, for example "Artist", and built-in columns as their caption.
QStringList Captions(const TColumnChooserModel::TEntries& entries) {
    QStringList captions;
    for (const auto& entry : entries)
        captions << QString::fromStdString(entry->Field().empty() ? entry->Caption() : entry->Field());
    return captions;
}

// Builds columns from (type, field) pairs in order. Built-in columns take an empty field.
TColumnList ColumnsColumnChooser(std::initializer_list<std::pair<std::uint8_t, const char*>> columns) {
    TColumnList list;
    for (const auto& [type, field] : columns)
        list.Add(std::make_unique<TColumn>(type, field));
    return list;
}

} // namespace

class ColumnChooserTest : public QObject {
    Q_OBJECT

private slots:
    // The checks below compare English captions, so the language is set once before any test runs.
    void initTestCase() { TLang::SetLanguage("en"); }

    void offeredPerModeAndEditedColumnsMoveOver() {
        TColumnList edited =
            ColumnsColumnChooser({{kColumnPath, ""}, {kColumnCustom, "Artist"}, {kColumnCustom, "Unknown"}});
        edited.GetItem(0).SetWidth(240);
        // Files mode with the known fields Artist and Model. The edited columns become Selected in
        // their order, "Unknown" included, and Path keeps its width of 240.
        const TColumnChooserModel files(edited, true, {"Artist", "Model"});
        QCOMPARE(Captions(files.Selected()), (QStringList{"Path", "Artist", "Unknown"}));
        QCOMPARE(files.Selected().front()->Width(), 240);
        // A chosen column is not offered again. Extension belongs to the files mode, and Model is
        // offered because it is a known field that is not yet chosen.
        QVERIFY(!Captions(files.Available()).contains("Path"));
        QVERIFY(Captions(files.Available()).contains("Extension"));
        QVERIFY(Captions(files.Available()).contains("Model"));

        // The folders mode offers neither Extension nor Size, and it does not offer the given
        // field Artist either.
        const TColumnChooserModel folders(ColumnsColumnChooser({{kColumnFilename, ""}}), false, {"Artist"});
        QVERIFY(!Captions(folders.Available()).contains("Extension"));
        QVERIFY(!Captions(folders.Available()).contains("Size"));
        QVERIFY(!Captions(folders.Available()).contains("Artist"));
    }

    void topBottomUpDown() {
        TColumnChooserModel model(ColumnsColumnChooser({{kColumnFilename, ""},
                                                        {kColumnNewFilename, ""},
                                                        {kColumnPath, ""},
                                                        {kColumnError, ""},
                                                        {kColumnSize, ""},
                                                        {kColumnIndex, ""}}),
                                  true, {});
        const QStringList start = Captions(model.Selected());
        // Entries 2 and 4 (0-based 1 and 3) to the top, then to the bottom.
        QCOMPARE(model.MoveSelectedTo({1, 3}, 0), (std::vector<int>{0, 1}));
        QCOMPARE(Captions(model.Selected()).mid(0, 2), (QStringList{start[1], start[3]}));
        // Target 5 is the last row, so both entries go to the end and are returned as rows 4 and
        // 5.
        QCOMPARE(model.MoveSelectedTo({0, 1}, 5), (std::vector<int>{4, 5}));
        QCOMPARE(Captions(model.Selected()).mid(4, 2), (QStringList{start[1], start[3]}));
        // Any other target moves the first selected entry only.
        const QStringList before = Captions(model.Selected());
        // Moving row 2 to target 1 returns {1}, and the entry that was before[2] now sits at row
        // 1.
        QCOMPARE(model.MoveSelectedTo({2}, 1), (std::vector<int>{1}));
        QCOMPARE(Captions(model.Selected())[1], before[2]);
        // Outside the list nothing moves.
        const QStringList unchanged = Captions(model.Selected());
        // Target -1 lies outside the list, so the entry stays where it is and its row 0 comes
        // back.
        QCOMPARE(model.MoveSelectedTo({0}, -1), (std::vector<int>{0}));
        QCOMPARE(Captions(model.Selected()), unchanged);
    }

    void addRemoveDefaultAndResult() {
        TColumnChooserModel model(ColumnsColumnChooser({{kColumnPath, ""}, {kColumnError, ""}}), true, {});
        model.RemoveAll();
        QVERIFY(model.Selected().empty());
        // With nothing chosen the result still shows the file names.
        TColumnList result = model.Result();
        QCOMPARE(result.Count(), 1);
        QCOMPARE(result.GetItem(0).ColumnType(), kColumnFilename);

        model.Default();
        QCOMPARE(Captions(model.Selected()), (QStringList{"Filename", "New Filename", "Path", "Error"}));
        // FindEntry searches the offered list by type and field. The check below treats a
        // non-negative result as found.
        const int size = TColumnChooserModel::FindEntry(model.Available(), kColumnSize, {});
        const int index = TColumnChooserModel::FindEntry(model.Available(), kColumnIndex, {});
        QVERIFY(size >= 0 && index >= 0);
        // Add takes indexes into Available, not into Selected.
        model.Add({size, index});
        // Moved in their order in the offered list.
        QCOMPARE(Captions(model.Selected()).mid(4),
                 size < index ? (QStringList{"Size", "Index"}) : (QStringList{"Index", "Size"}));
        // Four default columns plus the two added make six.
        QCOMPARE(model.Selected().size(), std::size_t{6});
        // Remove returns the row to select next; removing row 0 gives 0.
        const int next = model.Remove({0});
        QCOMPARE(next, 0);
        // Even with Filename removed from the chosen list, the result still starts with the
        // file-name column.
        QCOMPARE(model.Result().GetItem(0).ColumnType(), kColumnFilename);
    }

    void widths() {
        TColumnChooserModel model(ColumnsColumnChooser({{kColumnPath, ""}}), true, {});
        // "5" is below the lower limit and is stored as 30. The true return means the text was a
        // number and was taken.
        QVERIFY(model.SetWidth({0}, "5"));
        QCOMPARE(model.Selected()[0]->Width(), 30);
        QVERIFY(model.SetWidth({0}, "999"));
        QCOMPARE(model.Selected()[0]->Width(), 999);
        // Empty text, a blank, trailing letters and a lone minus sign all return false and leave
        // the width at 999.
        for (const QString& incomplete : {QString(), QString(" "), QString("12a"), QString("-")})
            QVERIFY(!model.SetWidth({0}, incomplete));
        QCOMPARE(model.Selected()[0]->Width(), 999);
    }
};

QORV_GUI_TEST_MAIN(ColumnChooserTest)
#include "ColumnChooserTest.moc"
