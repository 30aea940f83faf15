// The text of a PDF as a reader sees it: pdftotext, started with an
// argument list, its output read back page by page.
#pragma once

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace testsupport {

// The whole text, a form feed after each page ("(pdftotext not started)"
// when there is no pdftotext).
inline std::string pdfText(const std::string& pdf)
{
    std::string txt = pdf + ".txt";
    std::string a0 = "pdftotext", a1 = "-layout", a2 = pdf, a3 = txt;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv, environ) != 0) return "(pdftotext not started)";
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(txt);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(txt.c_str());
    return s.str();
}

// The text of each page, in the file's order.
inline std::vector<std::string> pdfPages(const std::string& pdf)
{
    std::vector<std::string> pages;
    std::stringstream text(pdfText(pdf));
    std::string page;
    while (std::getline(text, page, '\f')) pages.push_back(page);
    if (!pages.empty() && pages.back().find_first_not_of(" \r\n") == std::string::npos) pages.pop_back();
    return pages;
}

}  // namespace testsupport
