#include "seqpack/index_display.h"

#include <charconv>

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

index_display::index_display(text_writer& screen, bool terminal) : screen_(screen), terminal_(terminal) {}

void index_display::write_prefix()
{
    screen_.write(name_);
    screen_.write(name_separator);
    line_open_ = true;
}

void index_display::write_pending()
{
    if (!has_pending_)
        return;
    char buffer[8];
    screen_.write(offset_text(pending_, buffer));
    screen_.write(offset_trailer);
    has_pending_ = false;
}

void index_display::begin(std::string_view name)
{
    name_ = name;
    has_pending_ = false;
    write_prefix();
}

void index_display::show(std::uint16_t offset)
{
    if (terminal_) {
        char buffer[8];
        screen_.write('\r');
        write_prefix();
        screen_.write(offset_text(offset, buffer));
        screen_.write(offset_trailer);
        return;
    }
    if (!line_open_)
        write_prefix();
    pending_ = offset;
    has_pending_ = true;
}

void index_display::begin_message()
{
    end_open_line();
}

void index_display::message(std::string_view text)
{
    begin_message();
    screen_.write(text);
    screen_.end_line();
}

void index_display::end()
{
    end_open_line();
}

// Completes and ends a line that holds "<name> : ..."; none is left alone.
void index_display::end_open_line()
{
    if (!line_open_)
        return;
    write_pending();
    screen_.end_line();
    line_open_ = false;
}
