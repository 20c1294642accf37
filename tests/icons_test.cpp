// The forms' icons as Qt reads them, and the theme PNGs that the build draws from them.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <string>
#include <vector>

#include "forms/icons.h"

namespace {

// Images are square, so one size covers both width and height. The colour figure is an upper limit
// on the palette, not an exact count.
struct ExpectedImage {
    int size;
    int maxColours;
};

// The images come through a function pointer and are fetched when the test runs; the expected
// entries pair with them by position.
struct IconCase {
    const char* name;
    std::vector<Forms::XpmImage> (*images)();
    std::vector<ExpectedImage> expected;
};

// Order matters: the PNG test picks the main window's 32-pixel picture as index 0 and its 16-pixel
// one as index 1, and the monochrome test takes the action dialog's last image.
const IconCase kIcons[] = {
    {"MainWindow", &Icons::MainWindow, {{32, 16}, {16, 16}}},
    {"ActionDialog", &Icons::ActionDialog, {{32, 16}, {32, 16}, {32, 2}}},
};

TEST(IconsTest, EveryImageLoadsWithItsSizeAndColourDepth) {
    for (const IconCase& icon : kIcons) {
        const std::vector<Forms::XpmImage> images = icon.images();
        // Must stop here on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(images.size(), icon.expected.size()) << icon.name;
        for (size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(std::string(icon.name) + " image " + std::to_string(i));
            const ExpectedImage& expected = icon.expected[i];
            const QPixmap pixmap(images[i]);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.width(), expected.size);
            EXPECT_EQ(pixmap.height(), expected.size);
            // Read a second time as a QImage because a QPixmap may be converted to the platform's
            // own format, which would lose the palette checked here.
            const QImage image(images[i]);
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
            // With a limit of 2, as for the dialog's last image, the two bounds together demand
            // exactly two colours.
            EXPECT_GE(image.colorCount(), 2);
            EXPECT_LE(image.colorCount(), expected.maxColours);
        }
    }
}

TEST(IconsTest, MonochromeImageIsOpaqueBlackAndWhite) {
    const QImage image(Icons::ActionDialog().back());
    ASSERT_FALSE(image.isNull());
    int black = 0, white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The comparison includes alpha, so a transparent black pixel counts as a stray one.
            if (pixel == qRgba(0, 0, 0, 255)) {
                ++black;
            } else if (pixel == qRgba(255, 255, 255, 255)) {
                ++white;
            } else {
                // One stray pixel ends the test, so a wrong image gives one failure instead of up
                // to a thousand.
                ADD_FAILURE() << "pixel " << x << "," << y << " is #" << std::hex << pixel;
                return;
            }
        }
    }
    // An image all in one colour would get through the loop, so both colours must have turned up.
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
}

// The build writes the main window's pictures as PNGs for the icon theme; each must show the
// same pixels as Qt's reading of the XPM, every pixel copied `scale` times in both directions,
// transparency included.
TEST(IconsTest, ThemePngsShowTheMainWindowPicturesPixelForPixel) {
    struct PngCase {
        int size;
        size_t image;
        int scale;
    };
    // Each size is the source picture's size times the scale: 128 is image 0, 32 pixels wide,
    // times 4.
    const PngCase cases[] = {{16, 1, 1}, {32, 0, 1}, {64, 0, 2}, {128, 0, 4}, {256, 0, 8}};
    const std::vector<Forms::XpmImage> images = Icons::MainWindow();
    for (const PngCase& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const QString path =
            QString(ORVANE_ICON_THEME_DIR "/%1x%1/apps/org.orvane.Orvane.png").arg(c.size);
        const QImage png = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(png.isNull()) << path.toStdString();
        ASSERT_EQ(png.size(), QSize(c.size, c.size));
        const QImage xpm = QImage(images[c.image]).convertToFormat(QImage::Format_ARGB32);
        int wrong = 0;
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                // Integer division maps each block of PNG pixels to its source pixel: at scale 4,
                // x from 0 to 3 reads column 0 and x = 127 reads column 31.
                const QRgb want = xpm.pixel(x / c.scale, y / c.scale);
                const QRgb got = png.pixel(x, y);
                // Fully transparent pixels may carry any colour.
                if (got != want && (qAlpha(got) != 0 || qAlpha(want) != 0)) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // QPixmap needs a QGuiApplication; the offscreen platform also serves test discovery.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set before the application is constructed, which is when Qt picks its platform plugin; a
        // value already in the environment wins.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
