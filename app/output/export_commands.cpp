// The main window's export commands: the "Export as Image..." submenus of File and
// Tools, "Export as PNG (transparent)", the Save button's drop-down menu, and the two
// exports at print resolution with the guard that gives the document back as it was
// (undo on, painting on, the working resolution and the normal cursor) on every path.
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <optional>

#include "app/common/history_files.h"
#include "app/common/message_dialog.h"
#include "app/common/progress_window.h"
#include "app/common/qt_helpers.h"
#include "app/io/export_size.h"
#include "app/output/export_cmyk.h"
#include "app/output/export_controller.h"
#include "app/output/image_export.h"
#include "app/output/web_export.h"
#include "engine/brackets.h"
#include "engine/page.h"
#include "qtbridge/control_widget.h"

namespace orv {

namespace {

// What an export changes in the document and the window for its length, given back
// however it ends: undo recording, the printing bracket of the transparent export (no
// screen painting meanwhile), the render resolution and the hourglass.
class TExportGuard {
public:
  // The hourglass is pushed last: if opening the printing bracket throws, the destructor never
  // runs, so no override cursor may be left on the stack by then.
  TExportGuard(TExportController& main, bool printing) : FMain(main), FUndo(main.Document) {
    if (printing) FPrinting.emplace(main.Document);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  // The working resolution comes back while the printing bracket is still open, so that no
  // painting starts at the export's resolution; only then is the bracket closed and a repaint
  // asked for. Undo comes back last, when FUndo is destroyed after this body.
  ~TExportGuard() {
    // An exception leaving a destructor would end the program, so none may pass here.
    try {
      FMain.Document.SetRenderDPI(WorkingDpi);
    } catch (...) {
      // A shape that fails to draw at the working resolution draws again when asked.
    }
    if (FPrinting) {
      FPrinting.reset();
      if (FMain.DocumentWidget()) FMain.DocumentWidget()->update();
    }
    QApplication::restoreOverrideCursor();
  }
  // A copy would pop the override cursor a second time.
  TExportGuard(const TExportGuard&) = delete;
  TExportGuard& operator=(const TExportGuard&) = delete;

  // The file dialog shows the normal cursor.
  struct TNormalCursor {
    // Override cursors form a stack: the arrow lies on the guard's hourglass, and popping it
    // brings the hourglass back for the writing of the file.
    TNormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~TNormalCursor() { QApplication::restoreOverrideCursor(); }
  };

private:
  TExportController& FMain;
  // Declared before FPrinting, so it is made first and destroyed last: undo stays off for as long
  // as the bracket is open.
  TUndoDisabled<TdtpDocument> FUndo;
  std::optional<TPrintingBracket<TdtpDocument>> FPrinting;
};

QString TooLargeText(TExportController& main) {
  const QString text = main.Constant("strexporttoolarge");
  return text.isEmpty() ? QString("This page is too large to export as a picture, even at 150 dots per inch.") : text;
}

// Draws the page first and asks for the file name afterwards, so a page that can't be drawn fails
// before the user has chosen a file. Without a current page it does nothing.
void ExportPage(TExportController& main, int dpi, bool transparent) {
  TdtpPage* page = main.Document.CurrentPage();
  if (!page) return;
  const double widthMm = page->DocWidth(), heightMm = page->DocHeight();
  const TExportSize size = ExportPixelSize(widthMm, heightMm, dpi);
  // Refused before the guard exists, so there is nothing to give back and the message appears
  // under the normal cursor.
  if (size.Refused) {
    MessageDlgLang(TooLargeText(main), mtError, mbOK, 0, main.WarningRow());
    return;
  }
  // Kept outside the guard's block: the message is shown only after undo, painting and the cursor
  // are back.
  QString failure;
  {
    TExportGuard guard(main, transparent);
    try {
      std::unique_ptr<TBitmap32> bitmap;
      // size.Dpi, not dpi, counts from here on, as the size calculation may have settled on a
      // lower resolution; the file is written with the same value.
      main.Document.SetRenderDPI(float(size.Dpi));
      if (transparent) {
        bitmap = RenderPageTransparent(*page, size.Width, size.Height);
      } else {
        bitmap = std::make_unique<TBitmap32>();
        RenderPageOpaque(*page, *bitmap, size.Width, size.Height);
      }
      // The bitmap is finished, so the document needn't stay at print resolution while the file
      // dialog is open. The guard repeats this for the paths that throw earlier.
      main.Document.SetRenderDPI(WorkingDpi);

      TfrmProgress& progress = main.frmProgress();
      progress.sg12->setValue(progress.sg12->maximum());
      if (progress.isVisible()) {
        WaitProcessing(250);
        progress.hide();
        WaitProcessing(250);
      }

      const std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
      if (!dialog) return;
      TSaveDialogOptions options;
      options.Caption = transparent ? "Export as PNG (transparent)" : "Export as Image";
      // The filters keep the order of ExportTypes(), so the index set below and the one the dialog
      // returns both point into that table: JPEG is 0, PNG is 1.
      for (const TExportType& t : ExportTypes()) options.Filters.push_back(t.Filter);
      options.FilterIndex = ExportTypeIndex(transparent ? ifPng : ifJpeg);
      options.DefaultExtension = transparent ? ".png" : ".jpg";
      options.Folder = main.Folders.DocumentsFolder.toStdString();
      options.FileName = ExportProposedName(main.Shell.ProjectFileName()).toStdString();
      options.OverwritePrompt = true;
      std::optional<TSaveDialogResult> chosen;
      {
        TExportGuard::TNormalCursor normal;
        chosen = dialog->Execute(options);
      }
      // Cancelling leaves failure empty and writes nothing; the guard still restores the document.
      if (!chosen) return;
      // A known extension outweighs the chosen filter: "page.png" under the JPEG filter is written
      // as PNG, while "page" without an extension follows the filter.
      WriteExportFile(*bitmap, ExportTypeFor(chosen->FileName, chosen->FilterIndex), chosen->FileName, size.Dpi,
                      widthMm, heightMm);
    } catch (const Exception& e) {
      // The handlers run from the particular to the general: bad_alloc is itself a std::exception
      // and would otherwise be caught by the last one.
      failure = QString::fromStdString(e.Message());
    } catch (const std::bad_alloc&) {
      failure = "Out of memory";
    } catch (const std::exception& e) {
      failure = QString::fromLocal8Bit(e.what());
    }
  }
  if (!failure.isEmpty()) MessageDlgLang("save file error !!!\n\n" + failure, mtError, mbOK, 0, main.WarningRow());
}

}  // namespace

void TExportController::ExportImageAtDpi(int dpi) { ExportPage(*this, dpi, false); }

void TExportController::ExportTransparentPng(int dpi) { ExportPage(*this, dpi, true); }

TExportController::TExportController(IShellHost& shell) : TController(shell, "ExportController") {}

void TExportController::savebutton1Click() {
  ShowFormLikeMain(*this);
  if (DocumentWidget()) DocumentWidget()->update();
  Window().update();
}

void TExportController::BuildExportMenus() {
  // The controller is the connection's context, so the handlers, which capture it, are
  // disconnected when it is destroyed.
  auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  auto at300 = [this] { ExportImageAtDpi(300); };
  auto at600 = [this] { ExportImageAtDpi(600); };
  auto web = [this] { savebutton1Click(); };
  auto cmyk = [this] { ShowExportCMYK(*this); };
  auto submenu = [this](const char* name, const char* title) {
    auto* m = new QMenu(title, &Window());
    m->setObjectName(name);
    return m;
  };

  // File: after Save As.
  mniExportAsImage1 = submenu("mniExportAsImage1", "Export as Image...");
  // Despite the 1200 in its object name, this item opens the web export.
  item(mniExportAsImage1, "mniN1200DPI1", "Save To Web", web);
  item(mniExportAsImage1, "mniN300DPI1", "300 DPI", at300);
  item(mniExportAsImage1, "mniN600DPI1", "600 DPI", at600);
  item(mniExportAsImage1, "C1", "CMYK", cmyk);
  QMenu* mniFile1 = Window().findChild<QMenu*>("mniFile1");
  QAction* mniNone = Shell.Action("mniNone");
  if (mniFile1 && mniNone) {
    // The submenu takes the separator's place and pushes it down one: with mniNone at index 5, the
    // submenu gets 5, the separator 6 and the recent projects start at 7.
    mniFile1->insertMenu(mniNone, mniExportAsImage1);
    // The recent projects still go right after their separator, which moved down.
    Shell.HistoryFiles().SetPosition(static_cast<int>(mniFile1->actions().indexOf(mniNone)) + 1);
  }

  // Tools.
  if (auto* tools = menuBar()->findChild<QMenu*>("mniTools1")) {
    tools->addSeparator();
    mniExportAsImage2 = submenu("mniExportAsImage2", "Export as Image...");
    item(mniExportAsImage2, "mniN1200DPI", "Save To Web", web);
    item(mniExportAsImage2, "mniN300DPI", "300 DPI", at300);
    item(mniExportAsImage2, "mniN600DPI", "600 DPI", at600);
    item(mniExportAsImage2, "CmykExport1", "CMYK", cmyk);
    tools->addMenu(mniExportAsImage2);
    mniExportAsPng1 = submenu("mniExportAsPng1", "Export as PNG (transparent)");
    item(mniExportAsPng1, "mniN300DPi3", "300 DPI", [this] { ExportTransparentPng(300); });
    item(mniExportAsPng1, "mniN600DPI3", "600 DPI", [this] { ExportTransparentPng(600); });
    tools->addMenu(mniExportAsPng1);
  }

  // The Save button's drop-down menu.
  pmSaveAs = submenu("pmSaveAs", "");
  item(pmSaveAs, "mniSavetoWeb1", "Save to Web (jpeg)", web);
  item(pmSaveAs, "mniN300DPI2", "300 DPI", at300);
  item(pmSaveAs, "mniN600DPI2", "600 DPI", at600);
  item(pmSaveAs, "CmykExport2", "CMYK", cmyk);
  if (auto* save = Window().findChild<QToolButton*>("ToolButton1")) {
    save->setMenu(pmSaveAs);
    // Only the arrow opens the menu; a click on the button itself keeps its own action.
    save->setPopupMode(QToolButton::MenuButtonPopup);
  }
  // Without a settings row sssave1 stays null, which Translate() allows for.
  if (QBoxLayout* row = SettingsButtonRow()) {
    sssave1 = new QPushButton(mniExportAsImage1->title(), EditTab("tsUser"));
    sssave1->setObjectName("sssave1");
    sssave1->setMenu(pmSaveAs);
    row->addWidget(sssave1);
  }
}

void TExportController::Translate(bool) {
  // The caption is copied from the submenu's title, so that title must already be in the new
  // language when this runs.
  if (sssave1 && mniExportAsImage1) sssave1->setText(mniExportAsImage1->title());
}

}  // namespace orv
