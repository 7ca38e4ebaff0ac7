// The headless backend: windows are records, the framebuffer is the screen, the
// clock is virtual and input comes from the test's script.
#include "platform/headless/headless.h"

#include <deque>
#include <random>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/shell.h"
#include "platform/sound.h"

namespace {

struct ScriptedMessage {
    Message message;
    uint32_t at_ms;
};

struct State {
    uint32_t now_ms = 0;
    uint32_t first_tick = 0;
    std::deque<ScriptedMessage> script;
    std::deque<std::string> chooser_answers;
    uint32_t dialog_duration_ms = 0;
    std::deque<int> draws;
    int draws_made = 0;
    std::mt19937 fallback_draws{12345};
    std::string executable_path = "/usr/games/tessaroo";
    bool windows_can_open = true;
    bool released = false;
    std::vector<headless::MessageBoxShown> message_boxes;
    std::function<void(const headless::MessageBoxShown&)> look_at_message_box;
    std::vector<std::string> chooser_titles, chooser_filters;
    std::vector<std::string> opened_addresses;
    std::vector<int> pauses;
    std::vector<headless::Presented> presented;
    Scale screen_scale;
};

State state;

Message message_of(MessageKind kind, int window, int x = 0, int y = 0) {
    Message message;
    message.kind = kind;
    message.window = window;
    message.x = x;
    message.y = y;
    return message;
}

bool is_input(MessageKind kind) { return kind != MessageKind::EXPOSE && kind != MessageKind::SCALE_CHANGED; }

// A modal dialog is open for the set duration; input arriving meanwhile goes to it.
void keep_dialog_open() {
    // The clock moves on by the dialog's duration first, then every input due by that time is
    // dropped wherever it sits in the script, while exposes and scale changes stay. With a 500 ms
    // dialog opened at 1000, a click due at 1200 is lost, a click due at 1600 and an expose due at
    // 1200 remain.
    state.now_ms += state.dialog_duration_ms;
    std::erase_if(state.script, [](const ScriptedMessage& m) {
        return m.at_ms <= state.now_ms && is_input(m.message.kind);
    });
}

// The script must not be empty. The clock never runs backwards: an item whose time has already
// passed, for example behind a pause or a dialog, is taken at the current time.
Message take_scripted() {
    const Message message = state.script.front().message;
    state.now_ms = std::max(state.now_ms, state.script.front().at_ms);
    state.script.pop_front();
    return message;
}

}  // namespace

namespace headless {

// The platform's own windows, images, sound and collected events are cleared before the state is
// replaced. first_tick is set afterwards because State{} puts it back to 0.
void reset(uint32_t first_tick) {
    close_all_windows();
    free_all_images();
    release_sound_output();
    clear_collected_events();
    state = State{};
    state.first_tick = first_tick;
}

void set_screen_scale(Scale scale) { state.screen_scale = scale; }

void send(const Message& message, uint32_t at_ms) { state.script.push_back({message, at_ms}); }

// A left click is a drag that does not move. A right press is sent as OTHER because the event
// queue acts on the release alone.
void click(int window, int x, int y, uint32_t at_ms, Button button) {
    if (button == Button::LEFT) {
        drag(window, x, y, x, y, at_ms);
    } else {
        send(message_of(MessageKind::OTHER, window, x, y), at_ms);  // the press
        send(message_of(MessageKind::RIGHT_UP, window, x, y), at_ms);
    }
}

void drag(int window, int from_x, int from_y, int to_x, int to_y, uint32_t at_ms) {
    send(message_of(MessageKind::LEFT_DOWN, window, from_x, from_y), at_ms);
    send(message_of(MessageKind::LEFT_UP, window, to_x, to_y), at_ms);
}

// A double click arrives as press, release, double click, release.
void double_click(int window, int x, int y, uint32_t at_ms, Button button) {
    // The first click is sent in full. The second press is LEFT_DOUBLE for the left button, and
    // for the right button it is again OTHER followed by a release.
    click(window, x, y, at_ms, button);
    const MessageKind second = button == Button::LEFT ? MessageKind::LEFT_DOUBLE : MessageKind::OTHER;
    send(message_of(second, window, x, y), at_ms);
    send(message_of(button == Button::LEFT ? MessageKind::LEFT_UP : MessageKind::RIGHT_UP, window,
                    x, y),
         at_ms);
}

void press_key(int window, int key, int modifiers, uint32_t at_ms) {
    Message message = message_of(MessageKind::KEY, window);
    message.key = key;
    message.modifiers = modifiers;
    send(message, at_ms);
}

void request_close(int window, uint32_t at_ms) { send(message_of(MessageKind::CLOSE, window), at_ms); }

void expose(int window, uint32_t at_ms) { send(message_of(MessageKind::EXPOSE, window), at_ms); }

void change_scale(int window, Scale scale, uint32_t at_ms) {
    Message message = message_of(MessageKind::SCALE_CHANGED, window);
    message.scale = scale;
    send(message, at_ms);
}

void answer_file_chooser(const std::string& path) { state.chooser_answers.push_back(path); }
void set_dialog_duration(uint32_t milliseconds) { state.dialog_duration_ms = milliseconds; }
void on_message_box(const std::function<void(const MessageBoxShown&)>& look) {
    state.look_at_message_box = look;
}
void set_draws(const std::vector<int>& draws) { state.draws.assign(draws.begin(), draws.end()); }
int draws_made() { return state.draws_made; }
void set_executable_path(const std::string& path) { state.executable_path = path; }
void set_windows_can_open(bool can_open) { state.windows_can_open = can_open; }

// Only ProcessEnded is caught. ScriptExhausted, DrawOutOfRange and any other exception reach the
// test.
std::optional<int> run(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProcessEnded& ended) {
        return ended.exit_code;
    }
    return std::nullopt;
}

uint32_t now_ms() { return state.now_ms; }
const std::vector<MessageBoxShown>& message_boxes() { return state.message_boxes; }
const std::vector<std::string>& file_chooser_titles() { return state.chooser_titles; }
const std::vector<std::string>& file_chooser_filters() { return state.chooser_filters; }
const std::vector<std::string>& opened_addresses() { return state.opened_addresses; }
const std::vector<int>& pauses() { return state.pauses; }
const std::vector<Presented>& presented() { return state.presented; }
void clear_presented() { state.presented.clear(); }
const WindowRecord* window(int number) { return find_window(number); }
bool platform_released() { return state.released; }

Colour pixel(int window, int x, int y) {
    const WindowRecord* record = find_window(window);
    if (!record || x < 0 || y < 0 || x >= record->device_width || y >= record->device_height) return {};
    // Three bytes per pixel, rows of device_width pixels. In a window 100 pixels wide, pixel (2,
    // 1) starts at byte (1 * 100 + 2) * 3 = 306.
    const uint8_t* p = record->framebuffer.data() + (size_t(y) * record->device_width + x) * 3;
    return {p[0], p[1], p[2]};
}

}  // namespace headless

// Platform services.

bool platform_start() {
    // Starting always succeeds, also after a release.
    state.released = false;
    return true;
}

// Unlike reset, the script, the records and the sound output are kept, so a test can still inspect
// them after the program releases the platform.
void platform_release() {
    close_all_windows();
    free_all_images();
    clear_collected_events();
    state.released = true;
}

void pause_ms(int milliseconds) {
    // Every pause is recorded, even zero or negative ones, but only a positive one moves the
    // clock.
    state.pauses.push_back(milliseconds);
    if (milliseconds > 0) state.now_ms += uint32_t(milliseconds);
}

// Unsigned addition wraps, so a first_tick of 4294967000 with 500 ms elapsed gives 204.
uint32_t tick_count() { return state.first_tick + state.now_ms; }

int random_draw(int max) {
    // Every draw is counted, scripted or not, and a rejected scripted draw is counted and consumed
    // before the throw.
    ++state.draws_made;
    if (!state.draws.empty()) {
        const int draw = state.draws.front();
        state.draws.pop_front();
        if (draw < 0 || draw > max) throw headless::DrawOutOfRange(draw, max);
        return draw;
    }
    // Once the script's draws run out, draws come from the fixed-seed generator, uniform over 0 to
    // max inclusive.
    return std::uniform_int_distribution<int>(0, max)(state.fallback_draws);
}

std::string executable_path() { return state.executable_path; }
void open_address(const std::string& address) { state.opened_addresses.push_back(address); }
void end_process(int exit_code) { throw headless::ProcessEnded{exit_code}; }

void message_box(const std::string& title, const std::string& text) {
    // The box is recorded with the time it opened. The test's look runs before the clock moves on,
    // so it sees the screen at that moment.
    state.message_boxes.push_back({title, text, state.now_ms});
    if (state.look_at_message_box) state.look_at_message_box(state.message_boxes.back());
    keep_dialog_open();
}

std::string choose_file(const std::string& title, const std::string& filter) {
    state.chooser_titles.push_back(title);
    state.chooser_filters.push_back(filter);
    // An answer is taken only after the dialog's time has passed. With no answers left the result
    // is "", the same as a cancel.
    keep_dialog_open();
    if (state.chooser_answers.empty()) return "";
    std::string answer = state.chooser_answers.front();
    state.chooser_answers.pop_front();
    return answer;
}

// Backend hooks.

Scale backend_screen_scale() { return state.screen_scale; }

bool backend_open_window(WindowRecord& window) {
    if (!state.windows_can_open) return false;
    const bool framed = window.style == WindowStyle::FRAMED;
    // The outer size is the client plus the frame, capped at the screen, and the window is
    // centred. A framed 800 by 600 client gives 806 by 629 at (237, 197).
    const int outer_width = std::min(window.device_width + (framed ? 2 * headless::FRAME_SIDE : 0),
                                     headless::SCREEN_WIDTH);
    const int outer_height =
        std::min(window.device_height + (framed ? headless::FRAME_TOP + headless::FRAME_SIDE : 0),
                 headless::SCREEN_HEIGHT);
    window.outer = {(headless::SCREEN_WIDTH - outer_width) / 2,
                    (headless::SCREEN_HEIGHT - outer_height) / 2, outer_width, outer_height};
    return true;
}

void backend_close_window(WindowRecord&) {}

// Only the outer size is recomputed; the window keeps its place.
void backend_resize_client(WindowRecord& window) {
    const bool framed = window.style == WindowStyle::FRAMED;
    window.outer.width = window.device_width + (framed ? 2 * headless::FRAME_SIDE : 0);
    window.outer.height = window.device_height + (framed ? headless::FRAME_TOP + headless::FRAME_SIDE : 0);
}

void backend_set_visible(WindowRecord&, bool) {}
void backend_set_icon(WindowRecord&) {}

void backend_present(WindowRecord& window, Rect area) {
    // Each presented area is kept in order for presented() until clear_presented.
    state.presented.push_back({window.number, area});
}

// Views exist only in the platform's records; the event queue hit-tests them there.
void backend_create_view(WindowRecord&, ViewRecord&) {}
void backend_update_view(ViewRecord&) {}
void backend_destroy_view(ViewRecord&) {}

Colour backend_face_colour() { return {240, 240, 240}; }

Message backend_next_message(int timeout_ms) {
    // A message whose time has come is taken at once, whatever the time-out.
    const bool arrived = !state.script.empty() && state.script.front().at_ms <= state.now_ms;
    if (arrived) return take_scripted();
    // Waiting forever jumps the clock to the next message. With an empty script the program could
    // never wake, so the test is stopped.
    if (timeout_ms == WAIT_FOREVER) {
        if (state.script.empty()) throw headless::ScriptExhausted{};
        return take_scripted();
    }
    // With now at 1000 and a 200 ms time-out, a message due at 1150 is taken with the clock at
    // 1150. One due at 1300 leaves the clock at 1200 and returns an empty message. A time-out of 0
    // takes only what is already due.
    const uint32_t deadline = state.now_ms + uint32_t(timeout_ms);
    if (!state.script.empty() && state.script.front().at_ms <= deadline) return take_scripted();
    state.now_ms = deadline;
    return {};
}
