/*
 * Builds the small HTML page that frames a report and reloads itself. livePagePath derives the
 * page's place from the report's path, and livePageHtml assembles the text, passing the report's
 * file name through relativeUrl and the title through toUtf8 and escapeName. Nothing here touches
 * the disk; the functions only return a path or a string.
 */
#include "report/live_page.h"

#include <algorithm>

#include "report/html_report.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

constexpr std::string_view kReportSuffix = ".html";
constexpr std::string_view kLiveSuffix = ".live.html";

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::filesystem::path livePagePath(const std::filesystem::path& report) {
  std::string name = report.filename().string();
  // The size test keeps the subtraction from wrapping on short names. The comparison is
  // case-sensitive: game.HTML becomes game.HTML.live.html.
  if (name.size() >= kReportSuffix.size() &&
      name.compare(name.size() - kReportSuffix.size(), kReportSuffix.size(), kReportSuffix) == 0) {
    name.resize(name.size() - kReportSuffix.size());
  }
  name += kLiveSuffix;
  return report.parent_path() / name;
}

std::string relativeUrl(std::string_view fileName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url;
  // "./" first: a name with a colon must not read as a scheme ("c:x.html").
  url += "./";
  for (const char c : fileName) {
    // A plain char may be negative from 0x80 up, and its shifted value would then index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      url += c;
    } else {
      url += '%';
      // High half first, then low: a space, 0x20, becomes "%20".
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  return url;
}

std::string livePageHtml(std::string_view reportFileName, std::string_view title,
                         int refreshSeconds) {
  const std::string seconds = std::to_string(std::max(1, refreshSeconds));
  // Converted because the page declares UTF-8, and escaped because the title appears both as
  // element text and inside a quoted attribute.
  const std::string shownTitle = escapeName(toUtf8(title));
  std::string page;
  page += "<!DOCTYPE html>\n";
  page += "<html>\n<head>\n";
  page += "<meta charset=\"utf-8\">\n";
  page += "<meta http-equiv=\"refresh\" content=\"" + seconds + "\">\n";
  page += "<title>" + shownTitle + " (live)</title>\n";
  page += "<style>html, body, iframe { margin: 0; padding: 0; border: 0; width: 100%; "
          "height: 100%; display: block; }</style>\n";
  page += "</head>\n<body>\n";
  // The file name is encoded from its raw bytes, without toUtf8, so the URL decodes to the same
  // bytes.
  page += "<iframe src=\"" + relativeUrl(reportFileName) + "\" title=\"" + shownTitle +
          "\"></iframe>\n";
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace korvex
