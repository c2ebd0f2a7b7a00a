#include "seqpack/index_display.h"

#include <charconv>
#include <utility>

using namespace platform;

namespace seqpack {

namespace {

// Two blanks behind the offset wipe the digits of a longer one before it.
constexpr std::string_view offset_trailer = "  ";
constexpr std::string_view name_separator = " : ";

std::string_view offset_text(std::uint16_t offset, char (&buffer)[8])
{
    auto end = std::to_chars(buffer, buffer + sizeof buffer, offset).ptr;
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace

std::chrono::steady_clock::time_point display_time_now() { return std::chrono::steady_clock::now(); }

index_display::index_display(text_writer& screen, bool terminal) : screen_(screen), terminal_(terminal) {}

index_display::index_display(text_writer& screen, bool terminal, display_clock clock)
    : screen_(screen), terminal_(terminal), clock_(std::move(clock))
{}

void index_display::write_prefix()
{
    screen_.write(name_);
    screen_.write(name_separator);
    line_open_ = true;
}

void index_display::write_pending()
{
    if (!has_pending_) return;
    if (terminal_) {
        redraw(pending_);
        return;
    }
    char buffer[8];
    screen_.write(offset_text(pending_, buffer));
    screen_.write(offset_trailer);
    has_pending_ = false;
}

// "\r<name> : <offset>  ": the line drawn anew in place.
void index_display::redraw(std::uint16_t offset)
{
    char buffer[8];
    screen_.write('\r');
    write_prefix();
    screen_.write(offset_text(offset, buffer));
    screen_.write(offset_trailer);
    has_pending_ = false;
    drawn_ = true;
}

// Whether the next offset is drawn now: the first of a line always, later
// ones once the interval has passed.
bool index_display::redraw_due()
{
    if (!clock_) return true;
    const auto now = clock_();
    if (drawn_ && now - last_redraw_ < redraw_interval) return false;
    last_redraw_ = now;
    return true;
}

void index_display::begin(std::string_view name)
{
    name_ = name;
    has_pending_ = false;
    drawn_ = false;
    write_prefix();
}

void index_display::show(std::uint16_t offset)
{
    if (terminal_) {
        if (redraw_due()) {
            redraw(offset);
        } else {
            pending_ = offset;
            has_pending_ = true;
        }
        return;
    }
    if (!line_open_) write_prefix();
    pending_ = offset;
    has_pending_ = true;
}

void index_display::begin_message() { end_open_line(); }

void index_display::message(std::string_view text)
{
    begin_message();
    screen_.write(text);
    screen_.end_line();
}

void index_display::end() { end_open_line(); }

// Completes and ends a line that holds "<name> : ..."; none is left alone.
void index_display::end_open_line()
{
    if (!line_open_) return;
    write_pending();
    screen_.end_line();
    line_open_ = false;
    drawn_ = false;
}

}  // namespace seqpack
