#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvex {

// The page that shows a report while it is being rewritten: it embeds the
// report and reloads itself every refreshSeconds (plain HTML, no script).

// Where the page goes: beside the report, its name's ".html" replaced by
// ".live.html" (game.html gives game.live.html), or ".live.html" appended
// when the name does not end in ".html".
std::filesystem::path livePagePath(const std::filesystem::path& report);

// The page for the report named reportFileName in the same folder, titled
// after title (a log's name: bytes, shown as UTF-8 the way the exports show
// names). A browser reloads only after whole seconds, so refreshSeconds is at
// least 1.
std::string livePageHtml(std::string_view reportFileName, std::string_view title,
                         int refreshSeconds);

// A file name as a relative URL: every byte but letters, digits and - . _ ~
// percent-encoded, so that no name can be read as a query, a fragment, a
// scheme or markup.
std::string relativeUrl(std::string_view fileName);

}  // namespace korvex
