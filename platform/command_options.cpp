#include "platform/command_options.h"

#include <cstddef>

#include "platform/file_descriptor.h"
#include "platform/text_file.h"

namespace platform {

namespace {

constexpr int stderr_fd = 2;
constexpr std::string_view options_end = "--";
constexpr std::string_view long_prefix = "--";
constexpr char option_mark = '-';
constexpr char value_mark = '=';
constexpr char hexadecimal_mark = '$';

constexpr std::string_view exit_codes[] = {
    "Exit codes:",
    "",
    "   0                   Everything asked for was done (SEQCHECK: every file",
    "                       is sound, complete or open)",
    "   1                   The data are wrong: \"Non factor read.\", a damaged",
    "                       .ALQ record, an error that SEQCHECK found",
    "   2, 3, 5,            A failed file operation, by its DOS run-time error",
    "   100, 101, 103       number: 2 file not found, 3 path not found, 5 access",
    "                       denied, 100 read error, 101 write error, 103 file",
    "                       not open",
    "   64                  Usage error: illegal parameter, wrong parameter",
    "                       count, unknown option",
    "   65                  The run went on but left something out: lines not",
    "                       stored, numbers beyond the capacity, nothing to plot",
    "   66                  A named sequence or input is missing (\"Sequence not",
    "                       found\"), or a named file is no sequence",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "-" alone, "-5" and "-$A" are parameters; so is anything not begun by '-'.
bool is_option_word(std::string_view word)
{
    return word.size() >= 2 && word[0] == option_mark && !is_digit(word[1]) && word[1] != hexadecimal_mark;
}

const option_spec* find_long(std::span<const option_spec> known, std::string_view name)
{
    for (const option_spec& spec : known)
        if (!spec.long_name.empty() && spec.long_name == name) return &spec;
    return nullptr;
}

const option_spec* find_short(std::span<const option_spec> known, char name)
{
    for (const option_spec& spec : known)
        if (spec.short_name != '\0' && spec.short_name == name) return &spec;
    return nullptr;
}

class option_reader {
public:
    option_reader(std::span<const std::string_view> arguments, std::span<const option_spec> known)
        : arguments_(arguments), known_(known)
    {}

    command_options read()
    {
        while (next_ < arguments_.size() && !stopped_) {
            const std::string_view word = arguments_[next_++];
            if (word == options_end) break;
            if (!is_option_word(word)) {
                --next_;
                break;
            }
            if (word.substr(0, long_prefix.size()) == long_prefix)
                read_long(word.substr(long_prefix.size()));
            else
                read_short(word);
        }
        if (!stopped_)
            for (; next_ < arguments_.size(); ++next_) result_.parameters.emplace_back(arguments_[next_]);
        return std::move(result_);
    }

private:
    void problem(std::string text)
    {
        if (result_.problem.empty()) result_.problem = std::move(text);
    }

    // The value of an option given as the next word; stops the reading when
    // there is none.
    bool take_next_word(std::string& value, std::string_view spelling)
    {
        if (next_ >= arguments_.size()) {
            problem("option " + std::string(spelling) + " needs a value");
            stopped_ = true;
            return false;
        }
        value = arguments_[next_++];
        return true;
    }

    void read_long(std::string_view rest)
    {
        const std::size_t mark = rest.find(value_mark);
        const std::string_view name = rest.substr(0, mark);
        const std::string spelling = std::string(long_prefix) + std::string(name);
        const option_spec* spec = find_long(known_, name);
        if (spec == nullptr) {
            problem("unknown option " + spelling);
            return;
        }
        given_option given{spec->id, {}};
        if (mark != std::string_view::npos) {
            if (!spec->takes_value) {
                problem("option " + spelling + " takes no value");
                return;
            }
            given.value = rest.substr(mark + 1);
        } else if (spec->takes_value && !take_next_word(given.value, spelling)) {
            return;
        }
        result_.options.push_back(std::move(given));
    }

    // "-qa": each letter an option; a letter that takes a value takes the
    // rest of the word, or else the next word.
    void read_short(std::string_view word)
    {
        for (std::size_t i = 1; i < word.size(); ++i) {
            const std::string spelling{option_mark, word[i]};
            const option_spec* spec = find_short(known_, word[i]);
            if (spec == nullptr) {
                problem("unknown option " + spelling + (word.size() > 2 ? " in " + std::string(word) : ""));
                continue;
            }
            given_option given{spec->id, {}};
            if (spec->takes_value) {
                if (i + 1 < word.size())
                    given.value = word.substr(i + 1);
                else if (!take_next_word(given.value, spelling))
                    return;
                result_.options.push_back(std::move(given));
                return;
            }
            result_.options.push_back(std::move(given));
        }
    }

    std::span<const std::string_view> arguments_;
    std::span<const option_spec> known_;
    std::size_t next_ = 0;
    bool stopped_ = false;
    command_options result_;
};

void write_error_line(std::string text)
{
    text += '\n';
    // Nothing is left to report a failure to: the run ends with its usage
    // code in any case.
    (void)write_fully(stderr_fd, text.data(), text.size());
}

}  // namespace

bool command_options::given(int id) const { return value(id) != nullptr; }

const std::string* command_options::value(int id) const
{
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->id == id) return &it->value;
    return nullptr;
}

command_options read_command_options(std::span<const std::string_view> arguments, std::span<const option_spec> known)
{
    return option_reader(arguments, known).read();
}

command_options read_command_options(int argc, char** argv, std::span<const option_spec> known)
{
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return read_command_options(arguments, known);
}

void report_usage_problem(std::string_view program, std::string_view problem, std::string_view usage_line)
{
    // What the screen holds comes first, as with the run-time error report.
    text_writer::screen().flush();
    write_error_line(std::string(program) + ": " + std::string(problem));
    write_error_line(std::string(usage_line));
    write_error_line("Try '" + std::string(program) + " --help' for more information.");
}

std::span<const std::string_view> exit_code_lines() { return exit_codes; }

std::vector<std::string_view> followed_by_exit_codes(std::vector<std::string_view> lines)
{
    for (std::string_view line : exit_code_lines()) lines.push_back(line);
    return lines;
}

}  // namespace platform
