// Where the program talks: the standard output for what was asked for, the error output for
// messages, progress and the summary.
#pragma once

#include <string>

namespace wegnetz::cli {

class Console {
  public:
    virtual ~Console() = default;
    // Writes the text as it is (UTF-8) to the standard output.
    virtual void out(const std::string& text) = 0;
    // Writes one line to the error output.
    virtual void errLine(const std::string& line) = 0;
    // True when the error output is a terminal a person watches.
    virtual bool errIsTerminal() const = 0;
    // Shows the text in place of the last progress text (terminals only); "" clears it.
    virtual void progress(const std::string& text) = 0;
    // From now on text that goes to a file or a pipe stays UTF-8 (Windows; elsewhere it always
    // is).
    virtual void redirectAsUtf8() {}
};

// The process's own standard output and error output. On a Windows console the text is shown
// in its characters; redirected to a file or a pipe it is in the console's code page (the OEM
// code page without a console), as cmd's own tools write it, or UTF-8 when asked for. On other
// systems it is UTF-8 throughout.
class StdConsole : public Console {
  public:
    StdConsole();
    void out(const std::string& text) override;
    void errLine(const std::string& line) override;
    bool errIsTerminal() const override { return errTerminal_; }
    void progress(const std::string& text) override;
    void redirectAsUtf8() override { utf8_ = true; }

  private:
    // Writes the bytes to the error output as they are.
    void writeError(const std::string& bytes);

    bool errTerminal_;
    bool utf8_ = false;
    std::size_t progressWidth_ = 0;
};

}  // namespace wegnetz::cli
