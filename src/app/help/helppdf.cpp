// kvprog-helppdf: turns the Markdown manual into the help PDF at build time,
// with Qt's own text layout and PDF writer (no display needed).
//   kvprog-helppdf MANUAL.md OUT.pdf
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstdio>

int main(int argc, char* argv[]) {
  // Fonts need a platform; the offscreen one needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvprog-helppdf MANUAL.md OUT.pdf\n");
    return 2;
  }
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "kvprog-helppdf: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString markdown = QString::fromUtf8(in.readAll());
  if (markdown.trimmed().isEmpty()) {
    std::fprintf(stderr, "kvprog-helppdf: %s is empty\n", argv[1]);
    return 1;
  }

  QTextDocument document;
  QFont font(QStringLiteral("sans-serif"));
  font.setPointSize(10);
  document.setDefaultFont(font);
  // Pictures are found beside the manual (docs/images/...).
  const QString folder = QFileInfo(in.fileName()).absolutePath() + QLatin1Char('/');
  document.setBaseUrl(QUrl::fromLocalFile(folder));
  document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  // A screenshot keeps its proportions at a width the page holds (about 16 cm).
  constexpr double PictureWidth = 600;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QImage picture(folder + image.name());
      if (picture.isNull()) {
        std::fprintf(stderr, "kvprog-helppdf: cannot read the picture %s\n",
                     qPrintable(image.name()));
        return 1;
      }
      // Given to the document itself: the copy that print() lays out keeps its resources.
      document.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
      image.setWidth(PictureWidth);
      image.setHeight(PictureWidth * picture.height() / picture.width());
      QTextCursor cursor(&document);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(image);
    }
  // Tables with room in their cells and thin single rules, as on paper.
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
      QTextTableFormat format = table->format();
      format.setCellPadding(4);
      format.setCellSpacing(0);
      format.setBorder(0.5);
      format.setBorderCollapse(true);
      table->setFormat(format);
    }
  }
  const QString title =
      markdown.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#')).trimmed();

  // Written beside the target and renamed, so a failed run leaves no half PDF.
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "kvprog-helppdf: cannot write %s\n", argv[2]);
    return 1;
  }
  {
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("kvprog-helppdf"));
    // No margins of the writer: the document keeps its own 2 cm around the text.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    document.print(&writer);
  }
  if (!out.commit()) {
    std::fprintf(stderr, "kvprog-helppdf: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
