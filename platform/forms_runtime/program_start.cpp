// Starting and ending the program, alike whichever renderer runs its message loop (see
// renderer_support.h).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/renderer_support.h"

namespace Forms::Renderer {

namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string Usage(const ProgramAbout& about, std::string_view toolkitHelp) {
    const std::string command(about.command.empty() ? "program" : about.command);
    std::string usage = "Usage: " + command + " [OPTION]...\n";
    if (!about.summary.empty()) {
        usage += std::string(about.summary) + "\n";
    }
    usage +=
        "\n"
        "Options:\n"
        "  -h, --help        print this text and exit\n"
        "      --version     print the version and exit\n"
        "      --quit-after-first-frame\n"
        "                    end by itself, with exit status 0, as soon as the main\n"
        "                    window's first frame is drawn (for start-up measurements\n"
        "                    and checks of the installed program)\n";
    if (!toolkitHelp.empty()) {
        usage += "\n" + std::string(toolkitHelp) + "\n";
    }
    return usage;
}

CommandLine Wrong(const ProgramAbout& about, const std::string& what) {
    const std::string command(about.command.empty() ? "program" : about.command);
    CommandLine wrong;
    wrong.exitStatus = 2;
    wrong.message = command + ": " + what + " (" + command + " --help lists the options)\n";
    return wrong;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, const ProgramAbout& about,
                            std::span<const ToolkitOption> toolkitOptions,
                            std::string_view toolkitHelp) {
    CommandLine read;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--help" || argument == "-h") {
            CommandLine help;
            help.exitStatus = 0;
            help.message = Usage(about, toolkitHelp);
            return help;
        }
        if (argument == "--version") {
            CommandLine version;
            version.exitStatus = 0;
            version.message = std::string(about.command) + " " + std::string(about.version) + "\n";
            return version;
        }
        if (argument == "--quit-after-first-frame") {
            read.quitAfterFirstFrame = true;
            continue;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            return Wrong(about, "unexpected argument " + Quoted(argument) +
                                    ": the program takes options only");
        }
        // The toolkit's options, with one dash or two.
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        std::string_view joined;
        bool hasJoined = false;
        if (const size_t equals = name.find('='); equals != std::string_view::npos) {
            joined = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasJoined = true;
        }
        const auto option = std::find_if(toolkitOptions.begin(), toolkitOptions.end(),
                                         [&](const ToolkitOption& o) { return o.name == name; });
        if (option == toolkitOptions.end()) {
            return Wrong(about, "unknown option " + Quoted(argument));
        }
        using Value = ToolkitOption::Value;
        std::string_view value;
        if (hasJoined) {
            if (option->value == Value::None) {
                return Wrong(about, "the option " + Quoted(argument.substr(0, argument.find('='))) +
                                        " takes no value");
            }
            if (option->value == Value::Next) {
                return Wrong(about, "the option " + Quoted(argument.substr(0, argument.find('='))) +
                                        " takes its value as the next argument");
            }
            value = joined;
        } else if (option->value == Value::Next || option->value == Value::NextOrJoined) {
            if (i + 1 >= argc) {
                return Wrong(about, "the option " + Quoted(argument) + " needs a value");
            }
            value = argv[++i];
        } else if (option->value == Value::Joined) {
            return Wrong(about, "the option " + Quoted(argument) +
                                    " needs a value: " + Quoted(std::string(argument) + "=VALUE"));
        }
        if (name == "platform") {
            read.platform = value;
        } else if (name == "display") {
            read.display = value;
        }
    }
    return read;
}

Form* StartProgram(const std::function<Form&()>& startupForm) {
    Form* started = nullptr;
    RunEvent([&] {
        Form& form = startupForm();
        form.Load();
        if (form.IsLoaded()) {
            form.Show();
        }
        started = form.IsLoaded() ? &form : nullptr;
    });
    return started;
}

void EndProgram() {
    for (Form* form : std::vector<Form*>(Form::Impl::LoadedForms())) {
        Form::Impl::Teardown(*form, true);
    }
}

}  // namespace Forms::Renderer
