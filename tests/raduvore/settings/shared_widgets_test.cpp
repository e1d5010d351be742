/*
 * Checks three widgets through what they leave behind. SvgDiagram tests edit an SVG document by
 * element id and read the style attributes, widget size and widget pointer back.
 * PackageGraphicsView tests send wheel events and read the view's transform and scroll bar.
 * IconLabel tests look at the layout and click a link. Where a test depends on window geometry or
 * input, it first waits until the window is exposed.
 */
#include "application.h"

#include "raduvore/widgets/iconlabel.h"
#include "raduvore/widgets/packagegraphicsview.h"
#include "raduvore/widgets/svgdiagram.h"

#include <QApplication>
#include <QDomDocument>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Widgets and pixmaps need a QApplication, so the environment is registered before the tests
// start. GoogleTest owns and deletes it.
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

std::unique_ptr<QDomDocument> svg(const QString &body, int width = 200, int height = 100)
{
    auto document = std::make_unique<QDomDocument>();
    // Both arg calls apply to the opening tag alone; the body is appended afterwards, so a percent
    // sign in it is not taken for a placeholder.
    const QString text =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" id=\"root\">")
            .arg(width)
            .arg(height) +
        body + QStringLiteral("</svg>");
    // Malformed markup is reported as a failure, but the caller still gets a document and carries
    // on.
    EXPECT_TRUE(document->setContent(text));
    return document;
}

QString styleOf(const QDomDocument *document, const QString &id)
{
    const QDomNodeList all = document->elementsByTagName(QStringLiteral("rect"));
    for (int i = 0; i < all.size(); ++i) {
        const QDomElement e = all.at(i).toElement();
        if (e.attribute(QStringLiteral("id")) == id && e.attribute(QStringLiteral("name")) != QLatin1String("early"))
            return e.attribute(QStringLiteral("style"));
    }
    return QStringLiteral("<none>");
}

struct StyleCase
{
    // Null stands for an element that has no style attribute at all.
    const char *before;
    const char *after;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. The null
// case needs its own text, as a null char pointer must not be streamed.
void PrintTo(const StyleCase &c, std::ostream *out) { *out << (c.before ? c.before : "(no style)"); }

class SvgDiagramStyle : public testing::TestWithParam<StyleCase>
{};

TEST_P(SvgDiagramStyle, PutsTheDeclarationFirstAndDropsTheOldOne)
{
    SvgDiagram diagram;
    const QString style =
        GetParam().before ? QStringLiteral(" style=\"%1\"").arg(QLatin1String(GetParam().before)) : QString();
    diagram.setDocument(svg(QStringLiteral("<rect id=\"sw1\"%1/>").arg(style)));
    diagram.setStyleProperty(QStringLiteral("sw1"), QStringLiteral("fill"), QStringLiteral("green"));
    EXPECT_EQ(styleOf(diagram.getDocument(), QStringLiteral("sw1")), QLatin1String(GetParam().after));
}

// The separators show how the text is put together: the new declaration goes in front with its
// semicolon and the old one is cut out. Removing a trailing "fill:none" leaves the semicolon after
// stroke in place, whereas a style that never had a fill is kept as it was, without one at the
// end.
INSTANTIATE_TEST_SUITE_P(Styles, SvgDiagramStyle,
                         testing::Values(StyleCase{"fill:none;stroke:#000000", "fill:green;stroke:#000000"},
                                         StyleCase{"stroke:#000000;fill:none", "fill:green;stroke:#000000;"},
                                         StyleCase{nullptr, "fill:green;"},
                                         StyleCase{"stroke:#000000", "fill:green;stroke:#000000"}));

TEST(SvgDiagram, SamePropertyTwiceKeepsOneDeclarationAndUnknownIdChangesNothing)
{
    SvgDiagram diagram;
    diagram.setDocument(svg(QStringLiteral("<rect id=\"a\" style=\"stroke:red\"/>")));
    // The whole document is compared as text, so an edit to any element by the unknown id would be
    // noticed.
    const QString before = diagram.getDocument()->toString();
    diagram.setStyleProperty(QStringLiteral("missing"), QStringLiteral("fill"), QStringLiteral("green"));
    EXPECT_EQ(diagram.getDocument()->toString(), before);
    diagram.setStyleProperty(QStringLiteral("a"), QStringLiteral("fill"), QStringLiteral("green"));
    // Replaces the green set just before; a leftover "fill:green" would make the comparison fail.
    diagram.setStyleProperty(QStringLiteral("a"), QStringLiteral("fill"), QStringLiteral("none"));
    EXPECT_EQ(styleOf(diagram.getDocument(), QStringLiteral("a")), QStringLiteral("fill:none;stroke:red"));
}

TEST(SvgDiagram, RootIdIsIndexedAndRepeatedIdsFindTheLastInLevelOrder)
{
    SvgDiagram diagram;
    // "dup" at depth 2 first in document order, then at depth 1: level order finds the deeper one last.
    diagram.setDocument(svg(QStringLiteral("<g id=\"group\"><rect id=\"dup\" name=\"deep\"/></g>"
                                           "<rect id=\"dup\" name=\"early\"/>")));
    // The id sits on the svg element itself, so the lookup has to include the root and not just
    // its descendants.
    diagram.setStyleProperty(QStringLiteral("root"), QStringLiteral("opacity"), QStringLiteral("1"));
    EXPECT_EQ(diagram.getDocument()->documentElement().attribute(QStringLiteral("style")),
              QStringLiteral("opacity:1;"));
    diagram.setStyleProperty(QStringLiteral("dup"), QStringLiteral("fill"), QStringLiteral("green"));
    // Reads the deep rect, since styleOf passes over the early one. Had the edit gone to the early
    // one, this would be an empty string.
    EXPECT_EQ(styleOf(diagram.getDocument(), QStringLiteral("dup")), QStringLiteral("fill:green;"));
}

struct SizeCase
{
    int width;
    int height;
    int requested;
    // Width is the document's width times requested / height, rounded: 333 x 200 at 100 gives
    // 166.5, so 167.
    QSize expected;
};

void PrintTo(const SizeCase &c, std::ostream *out) { *out << c.width << "x" << c.height << " at " << c.requested; }

class SvgDiagramSize : public testing::TestWithParam<SizeCase>
{};

TEST_P(SvgDiagramSize, KeepsTheAspectRatioAtTheRequestedHeight)
{
    const SizeCase &c = GetParam();
    SvgDiagram diagram;
    diagram.setDocument(svg(QStringLiteral("<rect id=\"a\" width=\"10\" height=\"10\"/>"), c.width, c.height));
    std::unique_ptr<QSvgWidget> widget(diagram.createWidget(c.requested));
    // Equal minimum and maximum sizes fix the widget, so a layout cannot distort the drawing.
    EXPECT_EQ(widget->minimumSize(), c.expected);
    EXPECT_EQ(widget->maximumSize(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SvgDiagramSize,
                         testing::Values(SizeCase{200, 100, 120, QSize(240, 120)},
                                         SizeCase{333, 200, 100, QSize(167, 100)}));

TEST(SvgDiagram, ReloadShowsEditsAndANewDocumentForgetsTheWidget)
{
    SvgDiagram diagram;
    diagram.setDocument(svg(QStringLiteral("<rect id=\"a\" width=\"10\" height=\"10\"/>")));
    // The test owns the widget and deletes it; the diagram merely keeps track of it.
    std::unique_ptr<QSvgWidget> widget(diagram.createWidget(50));
    EXPECT_EQ(diagram.getWidget(), widget.get());
    EXPECT_TRUE(widget->renderer()->isValid());
    diagram.setStyleProperty(QStringLiteral("a"), QStringLiteral("fill"), QStringLiteral("green"));
    diagram.reload();
    EXPECT_TRUE(widget->renderer()->isValid());

    // The old widget is still alive here, so the null pointer comes from setting the document and
    // not from the widget's deletion.
    diagram.setDocument(svg(QString()));
    EXPECT_EQ(diagram.getWidget(), nullptr);
    // Reloading without a widget has to be harmless.
    diagram.reload();
    widget.reset();
    // A widget that died with its dialog is forgotten too.
    std::unique_ptr<QSvgWidget> second(diagram.createWidget(20));
    // Deleted behind the diagram's back, as when a parent dialog closes; the reload below must not
    // touch the dead widget.
    second.reset();
    EXPECT_EQ(diagram.getWidget(), nullptr);
    diagram.reload();
}

// Sends one wheel event to the middle of the viewport. Qt counts in eighths of a degree, so 120 is
// one notch of a common mouse wheel, and a positive delta turns away from the user.
void turnWheel(QWidget *viewport, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Delivered synchronously: the view has handled the event on return, and the event may live on
    // the stack.
    QApplication::sendEvent(viewport, &event);
}

class PackageGraphicsViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Much larger than the 300 x 200 view, so there is room to scroll even before zooming in.
        m_scene.setSceneRect(0, 0, 4000, 4000);
        m_view = std::make_unique<chip_config::PackageGraphicsView>();
        m_view->setScene(&m_scene);
        m_view->resize(300, 200);
        m_view->show();
        // A fatal failure in SetUp keeps the test body from running on a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // Declared before the view so that it is destroyed after it.
    QGraphicsScene m_scene;
    std::unique_ptr<chip_config::PackageGraphicsView> m_view;
};

TEST_F(PackageGraphicsViewTest, ModifierZoomsAndPlainWheelScrolls)
{
    EXPECT_EQ(m_view->transformationAnchor(), QGraphicsView::AnchorUnderMouse);
    // The scale changes by 1.125 to the power of delta / 120, with any of the three modifiers: one
    // notch gives 1.125, a notch back returns to 1, and half a notch gives the square root, about
    // 1.061.
    turnWheel(m_view->viewport(), 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(m_view->transform().m11(), 1.125);
    EXPECT_DOUBLE_EQ(m_view->transform().m22(), 1.125);
    turnWheel(m_view->viewport(), -120, Qt::ShiftModifier);
    EXPECT_NEAR(m_view->transform().m11(), 1.0, 1e-12);
    turnWheel(m_view->viewport(), 60, Qt::AltModifier);
    EXPECT_NEAR(m_view->transform().m11(), std::sqrt(1.125), 1e-12);

    const QTransform before = m_view->transform();
    const int scrolled = m_view->verticalScrollBar()->value();
    // Without a modifier the scale must stay exactly the same, and turning towards the user moves
    // the scroll bar to a higher value.
    turnWheel(m_view->viewport(), -120, Qt::NoModifier);
    EXPECT_EQ(m_view->transform(), before);
    EXPECT_GT(m_view->verticalScrollBar()->value(), scrolled);
}

TEST_F(PackageGraphicsViewTest, TenNotchesForthAndBackRestoreTheScale)
{
    for (int i = 0; i < 10; ++i)
        turnWheel(m_view->viewport(), 120, Qt::ControlModifier);
    // About 3.25. The factors are multiplied in floating point, hence the tolerance here and after
    // the way back.
    EXPECT_NEAR(m_view->transform().m11(), std::pow(1.125, 10), 1e-9);
    for (int i = 0; i < 10; ++i)
        turnWheel(m_view->viewport(), -120, Qt::ControlModifier);
    EXPECT_NEAR(m_view->transform().m11(), 1.0, 1e-9);
}

TEST(IconLabel, TextTakesTheSpareWidthAndWraps)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    const QString text = QStringLiteral("A long hint that does not fit on one line of this narrow widget at all, "
                                        "so it has to wrap over several lines.");
    IconLabel widget(icon, text);
    EXPECT_TRUE(widget.label()->wordWrap());
    EXPECT_EQ(widget.label()->text(), text);
    EXPECT_EQ(widget.label()->parentWidget(), &widget);
    auto *layout = static_cast<QHBoxLayout *>(widget.layout());
    // Fatal, because the items at 0 and 1 are used below.
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->stretch(0), 0);
    EXPECT_EQ(layout->stretch(1), 1);
    EXPECT_EQ(layout->itemAt(1)->widget(), widget.label());

    // heightForWidth returns -1 for a widget whose height does not depend on its width; 200 is
    // used then.
    widget.resize(200, widget.heightForWidth(200) > 0 ? widget.heightForWidth(200) : 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto *iconLabel = static_cast<QLabel *>(layout->itemAt(0)->widget());
    EXPECT_EQ(iconLabel->width(), iconLabel->sizeHint().width());
    EXPECT_EQ(widget.width(), 200);
    // The 40 pixels allow for margins and spacing: beside an icon 16 wide, the text must be wider
    // than 144.
    EXPECT_GT(widget.label()->width(), 200 - iconLabel->width() - 40);
    // More than two line heights proves that the text really wraps at this width.
    EXPECT_GT(widget.label()->heightForWidth(widget.label()->width()), widget.label()->fontMetrics().height() * 2);
}

TEST(IconLabel, ClickOnALinkEmitsItsTarget)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    IconLabel widget(icon, QStringLiteral("<a href=\"OPAMP0\">OPAMP0</a>"));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Attached before the click, since a spy records only what is emitted after its creation.
    QSignalSpy spy(widget.label(), &QLabel::linkActivated);
    QLabel *label = widget.label();
    const int textWidth = label->fontMetrics().horizontalAdvance(QStringLiteral("OPAMP0"));
    // Aims at the middle of the word, measured from the left edge of the contents, and at the
    // vertical centre, so that the click hits the link and not the empty space beside it.
    const QPoint at(label->contentsRect().left() + textWidth / 2, label->contentsRect().center().y());
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, at);
    // Must hold before the first emission is read; its argument is the href, not the visible text.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("OPAMP0"));
}

} // namespace
