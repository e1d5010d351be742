/*
 * Builds the pack setup widget from a type and two counts and follows those values into the
 * description, the XML element, the tiled picture and the created pack. The parameterised test
 * compares the outputs with one set of expected values, so a corrected input has to show up alike
 * in each of them. The editor tests work on the child widgets found inside the manager, while the
 * tile tests call the static layout function with plain sizes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDomDocument>
#include <QSpinBox>

#include <memory>

#include "pictures.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/model/period.h"
#include "zovovover/widgets/dezuruvmanager.h"
#include "zovovover/widgets/dezuruvwidget.h"

namespace {

// The size graphics_test.cpp expects of dezuruv3.png; the tile rectangles below follow from its
// ratio of about 2.21 to 1.
const QSize cellPicture(645, 292);

struct SetupCase
{
    const char *type;
    int parallels;
    int series;
    // What the outputs must hold once the constructor has corrected the input above.
    const char *storedType;
    int storedParallels;
    int storedSeries;
    const char *description;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside SetupCase.
void PrintTo(const SetupCase &c, std::ostream *os) { *os << c.type << " " << c.parallels << "x" << c.series; }

class DezuruvSetup : public ::testing::TestWithParam<SetupCase>
{};

TEST_P(DezuruvSetup, ValuesDescriptionFileAndTiles)
{
    const SetupCase &c = GetParam();
    DezuruvManager setup(QString::fromLatin1(c.type), c.parallels, c.series);
    EXPECT_EQ(setup.dezuruvDescription(), QString::fromLatin1(c.description));

    QDomDocument document;
    const QDomElement element = setup.toXml(document);
    EXPECT_EQ(element.tagName(), QStringLiteral("Dezuruv"));
    EXPECT_EQ(element.attribute(QStringLiteral("type")), QString::fromLatin1(c.storedType));
    EXPECT_EQ(element.attribute(QStringLiteral("parallel")), QString::number(c.storedParallels));
    EXPECT_EQ(element.attribute(QStringLiteral("series")), QString::number(c.storedSeries));
    const QDomNamedNodeMap attributes = element.attributes();
    EXPECT_EQ(attributes.count(), 3);

    auto *picture = setup.findChild<DezuruvWidget *>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->series(), c.storedSeries);
    EXPECT_EQ(picture->parallels(), c.storedParallels);
    EXPECT_EQ(DezuruvWidget::tiles(QSize(400, 150), cellPicture, c.storedSeries, c.storedParallels).size(),
              c.storedSeries * c.storedParallels);

    // The caller owns the pack that createDezuruv returns.
    std::unique_ptr<Dezuruv> pack(setup.createDezuruv());
    EXPECT_EQ(pack->parallelCount(), c.storedParallels);
    EXPECT_EQ(pack->seriesCount(), c.storedSeries);
}

// Counts are clamped to 1 to 3, so 7 and 0 become 3 and 1, and an unknown type becomes "Alkaline
// AA". The description drops the counts for a single cell.
INSTANTIATE_TEST_SUITE_P(Packs, DezuruvSetup,
                         ::testing::Values(SetupCase{"CR2016", 1, 1, "CR2016", 1, 1, "CR2016"},
                                           SetupCase{"CR2016", 2, 3, "CR2016", 2, 3, "2x3 CR2016"},
                                           SetupCase{"CR2016", 1, 2, "CR2016", 1, 2, "1x2 CR2016"},
                                           SetupCase{"CR2016", 7, 0, "CR2016", 3, 1, "3x1 CR2016"},
                                           SetupCase{"Nonesuch", 1, 1, "Alkaline AA", 1, 1, "Alkaline AA"}));

TEST(DezuruvSetupEditor, CellTypesAreOfferedInCharacterOrder)
{
    DezuruvManager setup(QStringLiteral("CR2016"), 1, 1);
    auto *types = setup.findChild<QComboBox *>();
    ASSERT_NE(types, nullptr);
    QStringList offered;
    for (int i = 0; i < types->count(); ++i)
        offered.append(types->itemText(i));
    EXPECT_EQ(offered,
              (QStringList{"Alkaline AA", "Alkaline AAA", "CR2016", "CR2025", "CR2032", "Lithium AA", "Lithium AAA"}));
    EXPECT_EQ(types->currentText(), QStringLiteral("CR2016"));
}

TEST(DezuruvSetupEditor, ChangingCellsInSeriesRedrawsThePackAtOnce)
{
    DezuruvManager setup(QStringLiteral("CR2016"), 1, 1);
    const QList<QSpinBox *> spins = setup.findChildren<QSpinBox *>();
    // Stops the test before at(1) can read past the end of the list.
    ASSERT_EQ(spins.size(), 2);
    auto *picture = setup.findChild<DezuruvWidget *>();
    // The editor lists the number of parallels before the cells in series.
    spins.at(1)->setValue(3);
    EXPECT_EQ(picture->series(), 3);
    EXPECT_EQ(picture->parallels(), 1);
    EXPECT_EQ(setup.dezuruvDescription(), QStringLiteral("1x3 CR2016"));
}

TEST(DezuruvSetupEditor, EachPackIsNew)
{
    DezuruvManager setup(QStringLiteral("CR2016"), 1, 1);
    std::unique_ptr<Dezuruv> first(setup.createDezuruv());
    std::unique_ptr<Dezuruv> second(setup.createDezuruv());
    // Read from the second pack before the first one is drained. Exact equality at the end then
    // shows that the two packs share no charge.
    const double start = second->availableCharge();
    Period load;
    load.current = 0.01;
    load.duration = 3600.0;
    for (int i = 0; i < 10; ++i)
        first->step(load, 360.0);
    EXPECT_LT(first->availableCharge(), start);
    EXPECT_EQ(second->availableCharge(), start);
}

TEST(DezuruvTiles, KeepThePicturesProportions)
{
    // The widget is wider than the pack: the height limits the tiles, sized as for 3 x 3.
    const QVector<QRect> grid = DezuruvWidget::tiles(QSize(400, 150), cellPicture, 3, 2);
    // Three tiles across would allow 133 pixels each, but that needs 60 of height and only 150 / 3
    // = 50 is there. The width is then 50 * 645 / 292 = 110, rounded down. Cells in series run
    // across, parallels run down, and the list goes column by column.
    const QVector<QRect> expected = {QRect(0, 0, 110, 50),    QRect(0, 50, 110, 50),  QRect(110, 0, 110, 50),
                                     QRect(110, 50, 110, 50), QRect(220, 0, 110, 50), QRect(220, 50, 110, 50)};
    EXPECT_EQ(grid, expected);
    // Narrower than the picture's proportions: the width limits the tile.
    EXPECT_EQ(DezuruvWidget::tiles(QSize(300, 150), cellPicture, 1, 1), QVector<QRect>{QRect(0, 0, 300, 135)});
    // A count of zero or less gives an empty list.
    EXPECT_TRUE(DezuruvWidget::tiles(QSize(300, 150), cellPicture, 0, 1).isEmpty());
    EXPECT_TRUE(DezuruvWidget::tiles(QSize(300, 150), cellPicture, 2, -1).isEmpty());
}

TEST(DezuruvSetupPicture, TwoStringsOfThreeCells)
{
    DezuruvManager setup(QStringLiteral("CR2032"), 2, 3);
    setup.resize(700, setup.sizeHint().height());
    setup.show();
    EXPECT_FALSE(zktest::savePicture(&setup, QStringLiteral("estimator/battery_setup_2x3")).isEmpty());
}

} // namespace
