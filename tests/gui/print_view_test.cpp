// Printing a view: the page layout, a PDF printed through the row painter
// (pages counted and read back by poppler), and the preview the command
// opens before anything is printed.
#include "views/print_view.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include "encoding/code_page_1250.h"
#include "frame_fixture.h"

namespace kavlor {
namespace {

// Checks printing in three steps: the page arithmetic alone, a PDF printed through PrintViewRows
// and read back with external tools, and the preview opened by the print command. RunTool returns
// a tool's standard output, or "(failed)" after a timeout or a nonzero exit code, so a failed tool
// shows up as text missing in the checks that follow. It blocks for up to 30 seconds.
std::string RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return "(failed)";
  return process.readAllStandardOutput().toStdString();
}

// A page of 600 holds 60 lines of 10, so 130 lines fill 60 + 60 + 10, three pages. At 609 the
// spare 9 hold no line, and 120 lines end exactly on page two. No lines still give one page, and a
// page lower than a line still takes one.
TEST(PrintLayoutTest, PagesHoldWholeLinesAndNoEmptyLastPage) {
  EXPECT_EQ(LayOutPages(130, 600, 10).LinesPerPage, 60);
  EXPECT_EQ(LayOutPages(130, 600, 10).PageCount, 3);
  EXPECT_EQ(LayOutPages(120, 609, 10).PageCount, 2);
  EXPECT_EQ(LayOutPages(0, 600, 10).PageCount, 1);
  EXPECT_EQ(LayOutPages(5, 3, 10).LinesPerPage, 1);
}

TEST(PrintViewTest, PdfHasThePagesAndEachPageItsRows) {
  std::vector<ViewRow> rows(130);
  for (int r = 0; r < 130; ++r) {
    rows[static_cast<size_t>(r)].Number = r + 1;
    rows[static_cast<size_t>(r)].Text3 = Utf8ToCp1250("Řádek ") + IntToText(r + 1);
  }
  Settings settings;
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("view.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ScreenLook look;
  look.Font.setPixelSize(12);
  look.LineHeight = 16;
  // Converts printer dots to the screen pixels in which LineHeight is given. At 1200 dots against
  // a Dpi of 96 the scale is 12.5, and 12500 dots of height become 1000 pixels, or 62 lines of 16.
  const double scale = printer.resolution() / look.Dpi;
  const int pageHeight =
      static_cast<int>(printer.pageLayout().paintRectPixels(printer.resolution()).height() / scale);
  const PageLayout layout = LayOutPages(130, pageHeight, look.LineHeight);
  // The checks of page two below need a second page to exist.
  ASSERT_GT(layout.PageCount, 1);

  EXPECT_EQ(PrintViewRows(printer, rows, settings, look), layout.PageCount);
  const std::string info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  // Skips the six characters of "Pages:"; stoi then passes over the blanks and stops after the
  // digits.
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), layout.PageCount);
  EXPECT_NE(info.find("KavlorDesk"), std::string::npos) << info;
  const QString second = QString::number(2);
  const std::string page2 = RunTool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-f"), second, QStringLiteral("-l"), second,
                                     QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // With 60 lines per page, page two has to start at row 61 and must not repeat row 60. The line
  // end in the search text keeps "Řádek 6" from matching "Řádek 61".
  const int firstOf2 = layout.LinesPerPage + 1;
  EXPECT_NE(page2.find("Řádek " + std::to_string(firstOf2) + "\n"), std::string::npos) << page2;
  EXPECT_EQ(page2.find("Řádek " + std::to_string(firstOf2 - 1) + "\n"), std::string::npos);
  // The result is not checked, so this picture of page one cannot fail the test.
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
           QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), pdf, QStringLiteral(KAVLOR_BIN_DIR "/printed_page")});
}

TEST_F(FrameTest, PrintShowsThePreviewOfTheCurrentViewFirst) {
  window->State().Local->Entries.Insert([] {
    PhonebookEntry entry;
    entry.Memory = kMemorySM;
    entry.Index = 1;
    entry.Name = "Jan";
    entry.Number = "601";
    return entry;
  }());
  window->List()->Refresh();
  QString seen;
  // Queued before Dispatch, because the modal preview holds that call until it is closed. The
  // timer fires inside the preview's own event loop, notes the title and rejects the dialog, which
  // lets Dispatch return.
  QTimer::singleShot(0, [&seen] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    seen = preview->windowTitle();
    preview->reject();
  });
  window->Dispatch(Command::Print);
  EXPECT_EQ(seen, QStringLiteral("KavlorDesk"));
}

}  // namespace
}  // namespace kavlor
