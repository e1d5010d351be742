// The dialog frame shared by the pin and module dialogs.

#include "raduvore/ui/configview.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using chip_config::ConfigView;

namespace {

// The using declarations make these members of the base public here, so the tests can measure the
// layouts and call replaceWidget directly instead of going through one of the dialogs.
struct Frame : ConfigView
{
    Frame() : ConfigView(nullptr) {}
    using ConfigView::m_contentLayout;
    using ConfigView::m_contentWidget;
    using ConfigView::m_mainLayout;
    using ConfigView::m_scrollArea;
    using ConfigView::replaceWidget;
};

// The label starts without a parent. Adding it to a layout that is installed on a widget gives it
// one, and the parent then deletes it.
QLabel *label(const QString &text) { return new QLabel(text); }

TEST(ConfigView, AsksForTheRoomOfItsWholeContent)
{
    Frame frame;
    auto *content = label(QStringLiteral("Some content that is a good deal wider than a dialog's default size"));
    content->setMinimumHeight(300);
    frame.m_contentLayout->addWidget(content);
    // The scroll area's own hint is swapped for the hint of the content: the main layout less the
    // scroll area leaves what surrounds it, and the content and 2 pixels are added. With heights
    // of 250, 200 and 320 the dialog would ask for 250 - 200 + 320 + 2 = 372.
    const QSize l = frame.m_mainLayout->sizeHint();
    const QSize s = frame.m_scrollArea->sizeHint();
    const QSize c = frame.m_contentWidget->sizeHint();
    EXPECT_EQ(frame.sizeHint(), QSize(l.width() - s.width() + c.width() + 2, l.height() - s.height() + c.height() + 2));
    EXPECT_GT(frame.sizeHint().width(), c.width());
    EXPECT_GT(frame.sizeHint().height(), c.height());

    // Shown at its size hint nothing scrolls; made smaller it scrolls only vertically.
    frame.resize(frame.sizeHint());
    frame.show();
    // The layout pass has to run before the scroll bars are asked, and isVisible is true only
    // while the frame itself is shown.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.m_scrollArea->verticalScrollBar()->isVisible());
    EXPECT_EQ(frame.m_scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    frame.resize(frame.sizeHint() / 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.m_scrollArea->verticalScrollBar()->isVisible());
    EXPECT_FALSE(frame.m_scrollArea->horizontalScrollBar()->isVisible());
    frame.hide();
}

TEST(ConfigView, ReplaceWidgetKeepsThePlaceOrAppends)
{
    Frame frame;
    QLabel *first = label(QStringLiteral("first"));
    // The QPointer turns null when its label is deleted. No events are processed before the
    // checks, so the deletion has to happen inside replaceWidget.
    QPointer<QLabel> middle = label(QStringLiteral("middle"));
    QLabel *last = label(QStringLiteral("last"));
    for (QLabel *l : {first, middle.data(), last})
        frame.m_contentLayout->addWidget(l);
    // Index 0 is the form.
    QLabel *replacement = label(QStringLiteral("replacement"));
    // With the form at 0, the labels sit at 1, 2 and 3. The replacement takes over 2 and the last
    // label stays at 3.
    frame.replaceWidget(middle, replacement);
    EXPECT_TRUE(middle.isNull());
    EXPECT_EQ(frame.m_contentLayout->indexOf(replacement), 2);
    EXPECT_EQ(frame.m_contentLayout->indexOf(last), 3);

    // This label was never in the layout, so there is no place to keep: it is still deleted, and
    // the new one goes to the end.
    QPointer<QLabel> outside = label(QStringLiteral("outside"));
    QLabel *appended = label(QStringLiteral("appended"));
    frame.replaceWidget(outside, appended);
    EXPECT_TRUE(outside.isNull());
    EXPECT_EQ(frame.m_contentLayout->indexOf(appended), 4);

    QLabel *fromNothing = label(QStringLiteral("from nothing"));
    // Without an old widget the new one is appended as well. The form, three labels in the middle
    // and two appended ones make 6 items.
    frame.replaceWidget(nullptr, fromNothing);
    EXPECT_EQ(frame.m_contentLayout->indexOf(fromNothing), 5);
    EXPECT_EQ(frame.m_contentLayout->count(), 6);
}

TEST(ConfigView, OkHidesAndTheSameDialogShowsAgain)
{
    Frame frame;
    QLabel *content = label(QStringLiteral("state"));
    frame.m_contentLayout->addWidget(content);
    frame.showAndRaise();
    EXPECT_TRUE(frame.isVisible());
    auto *buttons = frame.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->buttons().size(), 1);
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.result(), QDialog::Accepted);

    // The text is changed between the two showings to prove that the second one reuses the same
    // content widget, still right after the form, and does not build it anew.
    content->setText(QStringLiteral("changed while hidden"));
    frame.showAndRaise();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.m_contentLayout->indexOf(content), 1);
    EXPECT_EQ(content->text(), QStringLiteral("changed while hidden"));
    frame.hide();
}

} // namespace
