#pragma once
// Pages for the link benchmarks: a realistic page of about 30 KB with 150 links
// (navigation, images, scripts and style sheets, links in running text, a few
// addresses and anchors, prose full of dots), and a 2 MB page made of the same
// parts repeated.

#include <string>

namespace bench_pages
{
inline std::string Paragraph(int inIndex)
{
    const std::string n = std::to_string(inIndex);
    return "<p>Version 3." + n + " of the tool, e.g. the one on p. " + n +
           ", costs about 1.5 times less. See also the notes in <a href=\"notes/part" + n + ".html\">part " +
           n +
           "</a> and the FAQ. Mr. Smith wrote that the results (i.e. those of Fig. 2) are at "
           "<a href=\"http://www.example.org/results/" +
           n +
           "/index.html\">www.example.org</a>. The quick brown fox jumps over the lazy dog, "
           "then goes home. Nothing else happens here.</p>\n";
}

// About 30 KB and 150 links.
inline std::string TypicalPage()
{
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Example Site - Products and Services</title>\n"
        "<link rel=\"stylesheet\" href=\"/css/site.css\">\n"
        "<link rel=\"icon\" href=\"/favicon.ico\">\n"
        "<script src=\"/js/jquery.min.js\"></script>\n<script src=\"/js/site.js\"></script>\n"
        "<script>var config = { theme: 'light', version: 2.1 }; window.onload = init;</script>\n"
        "</head>\n<body>\n<div id=\"top\"><a href=\"#content\">Skip to content</a></div>\n<ul "
        "class=\"nav\">\n";
    int links = 6;
    for (int i = 0; i < 30; ++i, ++links)
        page +=
            "<li><a href=\"/section" + std::to_string(i) + "/\">Section " + std::to_string(i) + "</a></li>\n";
    page += "</ul>\n<div id=\"content\">\n";
    for (int i = 0; links < 146; ++i)
    {
        page += "<h2>Topic " + std::to_string(i) + "</h2>\n";
        page += "<img src=\"images/topic" + std::to_string(i) + ".jpg\" alt=\"Topic\" width=\"200\">\n";
        page += Paragraph(i);
        page += "<div class=\"meta\" style=\"background:url('img/bg" + std::to_string(i % 4) +
                ".png')\">Posted on 2024-01-0" + std::to_string(i % 9 + 1) + " by staff.</div>\n";
        links += 4;
    }
    page += "</div>\n<div class=\"footer\">Contact <a href=\"mailto:info@example.com\">Info Desk</a> or "
            "<a href=\"mailto:sales@example.com\">Sales</a>. <a href=\"#top\">Back to top</a>. "
            "<a href=\"../legal/terms.html\">Terms</a>.</div>\n";
    while (page.size() < 30 * 1024)
        page += "<p>Filler text for the page so that it weighs what a page weighs: words, words and "
                "more words, a number like 12.5 and an abbreviation or two, etc.</p>\n";
    return page + "</body>\n</html>\n";
}

// About 2 MB: the typical page's body repeated.
inline std::string LargePage()
{
    const std::string typical = TypicalPage();
    std::string page;
    while (page.size() < 2 * 1024 * 1024)
        page += typical;
    return page;
}
} // namespace bench_pages
