// The three op-amp schematics: well-formed drawings with the ten switch paths, each drawn green in
// the rendered picture exactly while the editor selects it.

#include "dac_opamp_support.h"

#include "pictures.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/modules/opamplogic.h"
#include "raduvore/model/project/chipconfig.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace chip_config;
using namespace dac_opamp_support;

namespace {

// The prefix names the group: possel, negsel or resmux. The "Disabled" option of a group has no
// path, which leaves ten ids for thirteen options.
const char *const switchIds[] = {"possel-pospad", "possel-nextout", "possel-restap", "negsel-ug",     "negsel-restap",
                                 "negsel-negpad", "resmux-nextout", "resmux-pospad", "resmux-negpad", "resmux-vss"};

struct DrawingSize
{
    const char *width;
    const char *height;
};

// Indexed by op-amp number and compared as text, so even a different rounding of the same size
// fails.
const DrawingSize sizes[] = {{"615.82959", "341.60419"}, {"617.07904", "342.85376"}, {"554.60486", "341.60431"}};

QString drawingPath(int n) { return QStringLiteral(":/res/diag/opamp%1.svg").arg(n); }

// Every element of the document, depth first.
void collect(const QDomElement &element, QList<QDomElement> &all)
{
    // A parent comes before its children. Text and comments are passed over because only element
    // children are followed; the list is added to, not cleared.
    all << element;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        collect(child, all);
}

TEST(OpampDrawings, EachHoldsTheTenSwitchPathsOnce)
{
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        QFile file(drawingPath(n));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The configurator reads drawings as 8-bit text: other characters go in as references.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; }));
        QDomDocument document;
        QString error;
        int line = 0;
        ASSERT_TRUE(document.setContent(bytes, &error, &line)) << error.toStdString() << " line " << line;
        const QDomElement root = document.documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("svg"));
        EXPECT_EQ(root.attribute(QStringLiteral("width")), QLatin1String(sizes[n].width));
        EXPECT_EQ(root.attribute(QStringLiteral("height")), QLatin1String(sizes[n].height));

        QList<QDomElement> all;
        collect(root, all);
        // Counting rather than collecting ids shows both faults: a missing id reads as 0 and a
        // repeated one as 2.
        std::map<QString, int> idCount;
        for (const QDomElement &e : all) {
            if (e.hasAttribute(QStringLiteral("id")))
                ++idCount[e.attribute(QStringLiteral("id"))];
            // Only what the toolkit's renderer draws.
            EXPECT_NE(e.tagName(), QStringLiteral("style"));
            EXPECT_NE(e.tagName(), QStringLiteral("script"));
            EXPECT_NE(e.tagName(), QStringLiteral("filter"));
        }
        // Well-formed XML may still be no drawing, so the renderer has to accept the same bytes
        // and know each id by itself.
        QSvgRenderer renderer(bytes);
        ASSERT_TRUE(renderer.isValid());
        for (const char *id : switchIds) {
            SCOPED_TRACE(id);
            EXPECT_EQ(idCount[QLatin1String(id)], 1);
            EXPECT_TRUE(renderer.elementExists(QLatin1String(id)));
            for (const QDomElement &e : all) {
                if (e.attribute(QStringLiteral("id")) == QLatin1String(id)) {
                    EXPECT_EQ(e.tagName(), QStringLiteral("path"));
                    // This is the colour in the resource, before any logic has set one. isGreen()
                    // accepts it as well, so a path the logic forgot to recolour would show up as
                    // wrongly selected in the rendering test.
                    EXPECT_EQ(e.attribute(QStringLiteral("style")),
                              QStringLiteral("fill:#00ff00;fill-opacity:1;stroke:none"));
                }
            }
        }
    }
}

// Accepts the named colour green (0, 128, 0) and the brighter #00ff00. White fails on red and
// blue, black on green.
bool isGreen(QRgb pixel) { return qGreen(pixel) > 100 && qRed(pixel) < 60 && qBlue(pixel) < 60; }

// The drawing as the editor holds it now, rendered at twice its size on white.
QImage render(const QByteArray &svg, QSvgRenderer &renderer)
{
    renderer.load(svg);
    // The image size is rounded up while the target rectangle is not, so the scale stays exactly
    // 2, as centreOf() assumes. A view box of 615.83 by 341.60 gives an image of 1232 by 684.
    const QSizeF size = renderer.viewBoxF().size() * 2;
    QImage image(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

QPoint centreOf(QSvgRenderer &renderer, const char *id)
{
    // boundsOnElement() leaves out the transformations of the parent elements, so they are applied
    // here; without them the point could lie elsewhere in the picture. The renderer must already
    // hold the drawing, which render() sees to.
    const QRectF bounds =
        renderer.transformForElement(QLatin1String(id)).mapRect(renderer.boundsOnElement(QLatin1String(id)));
    return QPoint(int(bounds.center().x() * 2), int(bounds.center().y() * 2));
}

// The name serves twice: as the file name of the saved picture and, unless it ends in "disabled",
// as the id of the path that turns green.
struct Choice
{
    const char *setting;
    const char *value;
    const char *name;
};

const Choice choices[] = {
    {"posSel", "opaPosSelDisable", "possel-disabled"},     {"posSel", "opaPosSelPosPad", "possel-pospad"},
    {"posSel", "opaPosSelOpaIn", "possel-nextout"},        {"posSel", "opaPosSelResTapOpa0", "possel-restap"},
    {"negSel", "opaNegSelDisable", "negsel-disabled"},     {"negSel", "opaNegSelUnityGain", "negsel-ug"},
    {"negSel", "opaNegSelResTap", "negsel-restap"},        {"negSel", "opaNegSelNegPad", "negsel-negpad"},
    {"resInMux", "opaResInMuxDisable", "resmux-disabled"}, {"resInMux", "opaResInMuxOpaIn", "resmux-nextout"},
    {"resInMux", "opaResInMuxNegPad", "resmux-negpad"},    {"resInMux", "opaResInMuxPosPad", "resmux-pospad"},
    {"resInMux", "opaResInMuxVss", "resmux-vss"},
};

TEST(OpampDrawings, RenderedSwitchesAreGreenExactlyWhenSelected)
{
    std::unique_ptr<ChipConfig> project(newProject(bpPart));
    for (int n = 0; n < 3; ++n) {
        const QString module = QStringLiteral("OPAMP%1").arg(n);
        SCOPED_TRACE(module.toStdString());
        LogicAdaptor *adaptor = adaptorOf(project.get(), qPrintable(module));
        auto *logic = static_cast<OpampLogic *>(adaptor->getLogic());
        // choose() works on the combo boxes, so the panel has to exist, and stay alive, while the
        // choices are made.
        std::unique_ptr<QWidget> editor(adaptor->createWidget());
        // The selected id per group; empty for "Disabled".
        std::map<std::string, QString> selected = {
            {"posSel", "possel-pospad"}, {"negSel", "negsel-ug"}, {"resInMux", QString()}};
        // Choices add up. During the negSel rows the positive input stays at the resistor ladder,
        // the last posSel row, so possel-restap must remain green while the other group changes.
        for (const Choice &choice : choices) {
            SCOPED_TRACE(choice.name);
            dac_opamp_support::choose(parameter(logic, choice.setting), choice.value);
            selected[choice.setting] =
                QString::fromLatin1(choice.name).endsWith(QLatin1String("disabled")) ? QString() : choice.name;
            QSvgRenderer renderer;
            const QImage image = render(logic->getDiagram().getDocument()->toByteArray(1), renderer);
            zktest::savePicture(image, QStringLiteral("modules/opamp%1/%2").arg(n).arg(QLatin1String(choice.name)));
            // Checking all ten paths, not just the chosen one, also shows a path that should have
            // lost its colour.
            for (const char *id : switchIds) {
                bool expected = false;
                for (const auto &s : selected)
                    expected = expected || s.second == QLatin1String(id);
                const QPoint centre = centreOf(renderer, id);
                // Reading a pixel outside the image gives no usable colour, so the test stops here
                // instead.
                ASSERT_TRUE(image.rect().contains(centre)) << id;
                EXPECT_EQ(isGreen(image.pixel(centre)), expected) << id;
            }
        }
    }
}

} // namespace
