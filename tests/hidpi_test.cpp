// Both forms at the scale factor this run was started with: QT_SCALE_FACTOR must be set before
// the QApplication is made, so CTest runs this binary once per factor (1, 1.25, 1.5, 2). Qt
// scales device pixels by the factor and leaves logical pixels and the logical dpi alone, so
// the layouts in twips come out the same in logical pixels at every factor; what changes is
// how text renders, and every caption must still fit its control, with nothing overlapping.
//
// With ORVANE_SCREENSHOT_DIR set, the run also saves both forms side by side there as
// hidpi-<factor>x.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <string>

#include "menu/menu.h"
#include "platform/qt/runtime_internal.h"
#include "tests/support/menu_bar.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_forms.h"
#include "tests/support/widgets.h"

using namespace TestSupport;

namespace {

double RequestedFactor() {
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

// Twips to logical pixels at the screen's logical dpi, 15 twips to the pixel at 96 dpi.
int Pixels(int twips) {
    return static_cast<int>(
        std::lround(twips * QGuiApplication::primaryScreen()->logicalDotsPerInchX() / 1440.0));
}
QRect PixelRect(int left, int top, int width, int height) {
    return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
}

// The caption as drawn ('&' marks a mnemonic and takes no room), in the control's font.
QSize TextSize(QWidget* widget, const QString& text) {
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text);
}

// A caption cut off at the control's right edge leaves ink in its last columns; one that fits
// leaves them as bare as the background at its top-left corner. Read in device pixels.
bool RightEdgeIsBare(QWidget* control) {
    const QImage image = control->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int x = image.width() - 2; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                return false;
            }
        }
    }
    return true;
}

// Every button, option and frame below parent: inside its parent, clear of its siblings, and
// with its caption fully inside the room its style gives it.
void ExpectLaidOut(QWidget* parent) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QList<QWidget*> controls;
    for (QWidget* child : children) {
        if (child->isVisible() &&
            (qobject_cast<QAbstractButton*>(child) || qobject_cast<QGroupBox*>(child))) {
            controls.push_back(child);
        }
    }
    for (QWidget* control : controls) {
        const QString what = qobject_cast<QAbstractButton*>(control)
                                 ? static_cast<QAbstractButton*>(control)->text()
                                 : static_cast<QGroupBox*>(control)->title();
        SCOPED_TRACE(what.toStdString());
        EXPECT_TRUE(parent->rect().contains(control->geometry()))
            << "cut off by its parent: " << control->geometry().x() << "," << control->y();
        for (QWidget* other : controls) {
            if (other != control) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << "overlaps a sibling";
            }
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            const QRect room = Forms::QtRendering::CaptionRect(button);
            const QSize text = TextSize(button, button->text());
            EXPECT_LE(text.width(), room.width()) << "caption wider than its room";
            EXPECT_LE(text.height(), room.height()) << "caption taller than its room";
            if (qobject_cast<QRadioButton*>(button)) {
                EXPECT_TRUE(RightEdgeIsBare(button)) << "the caption runs into the right edge";
            }
        } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
            const QRect title = Forms::QtRendering::CaptionRect(box);
            EXPECT_LE(title.right(), box->width() - 1) << "title wider than the frame";
            EXPECT_GE(title.width(), TextSize(box, box->title()).width());
            for (QWidget* inside : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                EXPECT_FALSE(title.intersects(inside->geometry()))
                    << "the title runs into " << inside->objectName().toStdString();
            }
            ExpectLaidOut(box);
        }
    }
}

// A grab is in device pixels: the logical size times the factor.
void ExpectGrabbedAtTheFactor(QWidget* window) {
    const QPixmap pixmap = window->grab();
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), RequestedFactor());
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), window->size());
}

QImage screenshotOfMain;
QImage screenshotOfDialog;

void SaveScreenshotIfAsked() {
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty() || screenshotOfMain.isNull() || screenshotOfDialog.isNull()) {
        return;
    }
    // Side by side in device pixels, as the screen shows them.
    screenshotOfMain.setDevicePixelRatio(1);
    screenshotOfDialog.setDevicePixelRatio(1);
    const int gap = static_cast<int>(std::lround(16 * RequestedFactor()));
    QImage sheet(screenshotOfMain.width() + gap * 3 + screenshotOfDialog.width(),
                 std::max(screenshotOfMain.height(), screenshotOfDialog.height()) + gap * 2,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    painter.drawImage(gap, gap, screenshotOfMain);
    painter.drawImage(gap * 2 + screenshotOfMain.width(), gap, screenshotOfDialog);
    painter.end();
    const QString name = QStringLiteral("hidpi-%1x.png").arg(RequestedFactor());
    ASSERT_TRUE(sheet.save(QDir(dir).filePath(name))) << name.toStdString();
}

TEST(HiDpi, TheScaleFactorScalesDevicePixelsAndLeavesTheLogicalDpiAlone) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), RequestedFactor())
        << "QT_SCALE_FACTOR did not reach the screen: this run tests factor 1 only";
    // Offscreen's logical dpi; a factor that changed it would change every layout in twips.
    EXPECT_EQ(screen->logicalDotsPerInchX(), 96);
    EXPECT_EQ(screen->logicalDotsPerInchY(), 96);
}

TEST(HiDpi, TheMainWindowKeepsItsLayoutAndItsCaptionsFit) {
    Menu::MenuIdCounter = 0;
    Main().Load();
    Settle();
    QWidget* window = MainWindow();
    ASSERT_NE(window, nullptr);
    QPushButton* add = nullptr;
    QPushButton* dump = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        (button->text() == "Add Item to Menu Bar" ? add : dump) = button;
    }
    ASSERT_NE(add, nullptr);
    ASSERT_NE(dump, nullptr);
    QWidget* client = add->parentWidget();
    EXPECT_EQ(client->size(), QSize(Pixels(3840), Pixels(1545)));
    EXPECT_EQ(add->geometry(), PixelRect(803, 240, 2235, 375));
    EXPECT_EQ(dump->geometry(), PixelRect(803, 720, 2235, 375));
    ExpectLaidOut(client);
    ExpectGrabbedAtTheFactor(window);

    // With the menu bar: the client area keeps its size and every title fits its entry.
    AnswerNextModal(PromptOk("File"));
    AnswerNextModal(PromptOk("Open"));
    AnswerNextModal(PromptOk("Edit"));
    AnswerNextModal(PromptOk("Copy"));
    Main().cmdAddMenu.Click();
    Main().cmdAddMenu.Click();
    ASSERT_TRUE(AllAnswered());
    Settle();
    auto* bar = window->findChild<MenuBarWidget*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(client->size(), QSize(Pixels(3840), Pixels(1545)));
    EXPECT_EQ(window->height(), bar->height() + client->height());
    ASSERT_EQ(bar->EntryCount(), 2);
    for (int entry = 0; entry < bar->EntryCount(); ++entry) {
        SCOPED_TRACE(bar->EntryText(entry).toStdString());
        const QRect place = bar->EntryRect(entry);
        EXPECT_GE(place.width(), TextSize(bar, bar->EntryText(entry)).width());
        EXPECT_TRUE(bar->rect().contains(place));
    }
    ExpectGrabbedAtTheFactor(window);
    screenshotOfMain = window->grab().toImage();
    Main().Unload();
    Settle();
}

TEST(HiDpi, TheActionDialogKeepsItsLayoutAndItsCaptionsFit) {
    AnswerNextModal([](QWidget* modal) {
        auto* frame = modal->findChild<QGroupBox*>();
        ASSERT_NE(frame, nullptr);
        QWidget* client = frame->parentWidget();
        EXPECT_EQ(client->size(), QSize(Pixels(5910), Pixels(2625)));
        EXPECT_EQ(frame->geometry(), PixelRect(60, 60, 5775, 1935));
        struct Place {
            const char* caption;
            QRect place;
        };
        const Place places[] = {
            {"Continue.", PixelRect(180, 360, 1695, 315)},
            {"Insert Item Before this Point.", PixelRect(180, 780, 2355, 315)},
            {"Insert Item After this Point.", PixelRect(180, 1200, 2235, 315)},
            {"Insert Sub-menu Before this Point.", PixelRect(2640, 360, 3015, 315)},
            {"Insert Sub-menu After this Point.", PixelRect(2640, 780, 3015, 315)},
            {"Delete Item.", PixelRect(2640, 1200, 1695, 315)},
            {"Ok", PixelRect(120, 2100, 1155, 435)},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(place.caption);
            QAbstractButton* control = nullptr;
            for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
                if (button->text() == place.caption) {
                    control = button;
                }
            }
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->geometry(), place.place);
        }
        ExpectLaidOut(client);
        ExpectGrabbedAtTheFactor(modal);
        screenshotOfDialog = modal->grab().toImage();
        ClickButton(modal, "Ok");
    });
    Forms::DefaultInstance<frmMenuItem>().ProcessMenuClick("Item_01");
    EXPECT_TRUE(AllAnswered());
    SaveScreenshotIfAsked();
}

}  // namespace
