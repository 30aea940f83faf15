// A print job for the headless tests, as the print dialog would hand one
// out: a page per step, then a finish that puts its file in place whole
// (ReplacementFile, as a print to a file does) with a line saying how many
// pages it held; a print given up or failed leaves the file as it was.
// failAt makes that step fail instead (a damaged page).
#pragma once

#include "platform/files/replacement_file.h"
#include "platform/reports/page_print_request.h"

#include <cstddef>
#include <string>

namespace testsupport {

class CountedPrintJob final : public platform::PrintJob {
public:
    explicit CountedPrintJob(std::size_t pages, std::string file = {}, std::size_t failAt = 0)
        : pages_(pages), file_(std::move(file)), failAt_(failAt)
    {
    }

    bool step() override
    {
        if (state_ != State::Going || done_ >= pages_) return false;
        if (done_ + 1 == failAt_) return fail("page " + std::to_string(failAt_) + " is damaged");
        ++done_;
        return true;
    }
    bool finish() override
    {
        if (state_ != State::Going || done_ < pages_) return false;
        if (!file_.empty()) {
            platform::ReplacementFile out(file_, platform::ReplacementFile::Kind::UserFile);
            if (!out.begin() || !out.write(printed(pages_)) || !out.commit()) return fail(file_ + " could not be written");
        }
        state_ = State::Finished;
        return true;
    }
    void giveUp() override
    {
        if (state_ == State::Going) state_ = State::GivenUp;
    }
    State state() const override { return state_; }
    std::size_t done() const override { return done_; }
    std::size_t total() const override { return pages_; }
    const std::string& error() const override { return error_; }
    const std::string& file() const override { return file_; }

    // What a finished print of n pages leaves in its file.
    static std::string printed(std::size_t n) { return "printed " + std::to_string(n) + " pages\n"; }

private:
    bool fail(std::string why)
    {
        error_ = std::move(why);
        state_ = State::Failed;
        return false;
    }
    std::size_t pages_, done_ = 0;
    std::string file_;
    std::size_t failAt_;
    State state_ = State::Going;
    std::string error_;
};

}  // namespace testsupport
