// Duplicate tracking: activation scans, deletion releases, key strings, deactivation, and
// the one-pass scan agreeing with the filter-based check.
#include "GridEventsFixture.h"

using gridtest::Component;

namespace {

// Key fields are id_student and id_exam, as the filter in a later test shows. Delete runs without
// a confirmation, so ctrl(Qt::Key_Delete) removes a record at once.
struct Duplicates : Component {
    void SetUp() override {
        Component::SetUp();
        useKeys();
        kv.setEditActions(TDBGridEhEditActions(geaDeleteEh));
        grid.setOptions(grid.Options() & ~TDBGridOptions(dgConfirmDelete));
    }
    // The duplicate list the filter-based check gives, record by record.
    QStringList byFilter() {
        // A second checker on the same grid and key fields calls CheckDuplicate once per record.
        // kv is attached again afterwards so the grid is left as it was.
        TKvDBGridEvents checker;
        checker.setDBGridEh(&grid);
        for (int i = 0; i < kv.KeyFieldList.Count(); ++i)
            checker.KeyFieldList.Add(kv.KeyFieldList[i]);
        for (marks_.first(); !marks_.eof(); marks_.next())
            checker.CheckDuplicate();
        checker.setDBGridEh(nullptr);
        kv.setDBGridEh(&grid);
        return checker.DuplicateList();
    }
};

} // namespace

TEST_F(Duplicates, ActivationMarksSharedKeysAndLeavesTheFirstRecordCurrent) {
    // Each triple starts with student and exam, which form the key: 12,1 twice and 7,2 three times
    // give "121" and "72".
    addMarks({{12, 1, 1}, {40, 1, 1}, {12, 1, 2}, {7, 2, 1}, {7, 2, 2}, {7, 2, 3}});
    kv.setActive(true); // opens the data set itself
    EXPECT_TRUE(kv.Active());
    EXPECT_TRUE(marks_.active());
    EXPECT_EQ(kv.DuplicateList(), (QStringList{QStringLiteral("121"), QStringLiteral("72")}));
    EXPECT_EQ(marks_.recNo(), 1);
    EXPECT_EQ(marks_.filter(), QString());
    EXPECT_FALSE(marks_.filtered());
    EXPECT_EQ(kv.DuplicateList(), byFilter());
}

TEST_F(Duplicates, DeletingOneOfTwoReleasesTheKeyOneOfThreeKeepsIt) {
    addMarks({{12, 1, 1}, {12, 1, 2}, {7, 2, 1}, {7, 2, 2}, {7, 2, 3}});
    kv.setActive(true);
    // The second record is 12,1,2. Removing it leaves 12,1 once, so "121" goes.
    select({1});
    ctrl(Qt::Key_Delete);
    EXPECT_EQ(kv.DuplicateList(), QStringList{QStringLiteral("72")});
    // The second record is now one of the three 7,2 records; two remain, so "72" stays.
    select({2});
    ctrl(Qt::Key_Delete);
    EXPECT_EQ(kv.DuplicateList(), QStringList{QStringLiteral("72")});
    EXPECT_EQ(rowCount(), 3);
    EXPECT_FALSE(marks_.filtered());
}

TEST_F(Duplicates, KeyStringsJoinValuesWithNothingBetween) {
    // 1,23 occurs twice and makes "123". 12,3 also joins to "123" but is not counted with them.
    addMarks({{1, 23, 1}, {1, 23, 2}, {12, 3, 1}});
    kv.setActive(true);
    EXPECT_EQ(kv.DuplicateList(), QStringList{QStringLiteral("123")});
    QString key, filter;
    marks_.setRecNo(3);
    kv.BuildKeyFilter(key, filter);
    EXPECT_EQ(key, QStringLiteral("123"));
    EXPECT_EQ(filter, QStringLiteral("id_student=12 and id_exam=3"));
}

TEST_F(Duplicates, KeysWhoseJoinedTextsMatchAreNotDuplicates) {
    // Both show the key text "123", but no record shares both values with another.
    addMarks({{1, 23, 1}, {12, 3, 1}});
    kv.setActive(true);
    EXPECT_EQ(kv.DuplicateList(), QStringList());
    EXPECT_EQ(kv.DuplicateList(), byFilter());
}

TEST_F(Duplicates, SecondActivationDoesNotRescanAndDeactivationClosesAndClears) {
    addMarks({{12, 1, 1}, {40, 1, 1}, {41, 1, 1}});
    open();
    select({0});
    kv.setUniqueField(marks_.fieldByName(QStringLiteral("id_mark")));
    kv.setEditActions(TDBGridEhEditActions(geaCopyEh) | geaPasteEh);
    kv.KeyFieldList.Clear();
    ctrl(Qt::Key_C);
    ctrl(Qt::Key_V);
    useKeys();
    // The pasted row copies the first record, so 12,1 now appears twice.
    ASSERT_EQ(kv.PastedList().size(), 1);
    kv.setActive(true);
    EXPECT_EQ(kv.DuplicateList(), QStringList{QStringLiteral("121")});

    marks_.locate(QStringLiteral("id_mark"), 2); // student 40 becomes 41
    marks_.edit();
    marks_.fieldByName(QStringLiteral("id_student"))->setValue(41);
    marks_.post();
    // Already active: no rescan, so the new 41,1 pair is not yet listed.
    kv.setActive(true);
    EXPECT_EQ(kv.DuplicateList(), QStringList{QStringLiteral("121")});

    reports.clear();
    // Turning it off closes the data set and clears the duplicate and error lists, keeps the
    // pasted list, and reports nothing.
    kv.setActive(false);
    EXPECT_FALSE(kv.Active());
    EXPECT_FALSE(marks_.active());
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_TRUE(kv.DuplicateList().isEmpty());
    EXPECT_TRUE(kv.ErrorList().isEmpty());
    EXPECT_EQ(kv.PastedList().size(), 1);
    EXPECT_TRUE(reports.empty());
    kv.setActive(true); // a real scan again
    EXPECT_EQ(kv.DuplicateList(), (QStringList{QStringLiteral("121"), QStringLiteral("411")}));
}

TEST_F(Duplicates, WithoutKeyFieldsActivationOpensAndMarksNothing) {
    addMarks({{12, 1, 1}, {12, 1, 2}});
    kv.KeyFieldList.Clear();
    kv.setActive(true);
    EXPECT_TRUE(kv.Active());
    EXPECT_TRUE(marks_.active());
    EXPECT_TRUE(kv.DuplicateList().isEmpty());
}

TEST_F(Duplicates, MissingSourceOrDataSetIsReportedAndLeavesItInactive) {
    grid.setDataSource(nullptr);
    kv.setActive(true);
    EXPECT_FALSE(kv.Active());
    db::DataSource empty;
    grid.setDataSource(&empty);
    kv.setActive(true);
    kv.setActive(false); // already off: nothing
    // Only the two failed activations report, in order; turning off an inactive component adds
    // nothing.
    EXPECT_EQ(reports, (std::vector<quint16>{gridevents::NoDataSource, gridevents::NoDataSet}));
}

TEST_F(Duplicates, OnePassScanAgreesWithTheFilterCheckOnTextKeysToo) {
    addMarks({{1, 1, 1}, {2, 1, 1}, {1, 1, 2}, {3, 4, 1}, {2, 1, 3}, {5, 5, 1}, {3, 4, 2}});
    // p35 cycles by id_mark through two texts differing only in case and a third text, which adds
    // a key field where case must be ignored.
    conn_.execute(QStringLiteral("update mark set p35 = case id_mark % 3 when 0 then 'Аб' "
                                 "when 1 then 'аБ' else 'в' end"));
    kv.KeyFieldList.Add(marks_.fieldByName(QStringLiteral("p35")));
    kv.setActive(true);
    const QStringList scanned = kv.DuplicateList();
    EXPECT_FALSE(scanned.isEmpty());
    EXPECT_EQ(scanned, byFilter());
}

// Texts that read as numbers stay texts to the key filter: "012" is not "12", while case still
// does not count; a filtered data set is scanned as it stands.
TEST_F(Duplicates, TextKeysThatLookLikeNumbersCompareAsTexts) {
    addMarks({{1, 1, 1},
              {2, 1, 1},
              {3, 1, 1},
              {4, 1, 1},
              {5, 1, 1},
              {6, 1, 1},
              {7, 1, 1},
              {8, 1, 1},
              {9, 1, 1}});
    // With every exam 1, these give duplicates for "12", for "-03", and for the two texts equal
    // apart from case; "012" and "-3" match nothing.
    const char* texts[] = {"12", "012", "12", "-3", "-03", "-03", "Аб", "аБ", "x"};
    for (int i = 0; i < 9; ++i)
        conn_.execute(QStringLiteral("update mark set p35 = '%1' where id_student = %2")
                          .arg(QString::fromUtf8(texts[i]))
                          .arg(i + 1));
    kv.KeyFieldList.Clear();
    kv.KeyFieldList.Add(marks_.fieldByName(QStringLiteral("id_exam")));
    kv.KeyFieldList.Add(marks_.fieldByName(QStringLiteral("p35")));
    kv.setActive(true);
    const QStringList all{QStringLiteral("112"), QStringLiteral("1-03"), QStringLiteral("1Аб")};
    EXPECT_EQ(kv.DuplicateList(), all);
    EXPECT_EQ(kv.DuplicateList(), byFilter());

    kv.setActive(false);
    DB_STEP(marks_.open());
    // The filter drops students 1 and 2, so the "12" pair is gone and only the other two keys
    // remain.
    marks_.setFilter(QStringLiteral("id_student > 2"));
    marks_.setFiltered(true);
    kv.setActive(true);
    EXPECT_EQ(kv.DuplicateList(), (QStringList{QStringLiteral("1-03"), QStringLiteral("1Аб")}));
}
