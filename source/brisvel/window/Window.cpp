/*
 * Wraps SDL windows for the engine and turns SDL events into engine events. Each Window is
 * attached to its SDL window as data under a fixed name, so FindWindow can map an event's window
 * id back to the object, and a main window also registers in sMainWindow as the fallback.
 * Window_ProcessEvent routes quit, window, key and mouse events, sending mouse events down the raw
 * or the window path by Input's raw-mouse setting. Focus and leave events call the window's notify
 * methods, which clip the mouse, save and restore cursor visibility and keep the mouseTracked
 * flag.
 */
#include "brisvel/window/Window.h"

#include <SDL.h>

#include <cstring>

#include "brisvel/input/Input.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Vector.h"
#include "brisvel/window/Display.h"
#include "brisvel/window/VirtualKey.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace {

// Set by the constructor for a main window and cleared by its destructor; a later main window
// replaces the earlier one.
Window* sMainWindow = nullptr;
const char kWindowDataName[] = "brisvel.window";

// Raw buttons 1 to 5 held down (bit 0 = button 1), for dragged events.
u32 sRawButtons = 0;

Window* FindWindow(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    // Null for ids SDL no longer knows and for SDL windows made without a Window attached.
    if (!w) return nullptr;
    return static_cast<Window*>(SDL_GetWindowData(w, kWindowDataName));
}

Window* WindowOrMain(Uint32 windowId) {
    Window* w = FindWindow(windowId);
    return w ? w : sMainWindow;
}

void SendSystemEvent(int type) {
    SystemEvent event;
    event.type = type;
    Event_DispatchEvent(&event);
}

void SendWindowEvent(int type, Window* window) {
    WindowEvent event;
    event.type = type;
    event.window = window;
    Event_DispatchEvent(&event);
}

// Mouse events carry the Alt modifier only.
u32 MouseModifiers() { return (SDL_GetModState() & KMOD_ALT) ? kKeyModifierAlt : 0u; }

void SendMouseEvent(int type, int button, float dx, float dy, float wheel) {
    MouseEvent event;
    event.type = type;
    event.button = button;
    // Position is read from Input after the caller updated it, so the event carries the new
    // position; delta[2] carries the wheel amount.
    Vector4 pos = Input_GetMousePosition();
    event.position[0] = pos.x;
    event.position[1] = pos.y;
    event.position[2] = pos.z;
    event.position[3] = pos.w;
    event.delta[0] = dx;
    event.delta[1] = dy;
    event.delta[2] = wheel;
    event.delta[3] = 0.0f;
    event.modifiers = MouseModifiers();
    Event_DispatchEvent(&event);
}

// Window mouse buttons: left 0, right 1, middle 2, the extra buttons 4.
int WindowButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return kMouseButtonLeft;
        case SDL_BUTTON_RIGHT: return kMouseButtonRight;
        case SDL_BUTTON_MIDDLE: return kMouseButtonMiddle;
        // Both extra buttons, X1 and X2, map to 4 here, unlike RawButton.
        default: return 4;
    }
}

// Raw mouse buttons 1 to 5 (left, right, middle, first and second extra) as
// 0 to 4; -1 for others.
int RawButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

float WheelAmount(const SDL_MouseWheelEvent& wheel) {
    int y = wheel.y;
    // Only vertical scroll counts; a flipped direction is negated so the same finger motion gives
    // the same sign either way.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    return float(y);
}

void ProcessWindowMouse(const SDL_Event* event) {
    switch (event->type) {
        case SDL_MOUSEMOTION: {
            Vector4 old = Input_GetMousePosition();
            // The delta is taken from Input's stored positions before and after the update, not
            // from SDL's relative motion.
            Input_SetMousePosition(Vector2(float(event->motion.x), float(event->motion.y)));
            Vector4 now = Input_GetMousePosition();
            SendMouseEvent(kInputEventMouseMoved, 0, now.x - old.x, now.y - old.y, 0.0f);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The position is set first, so the button event carries the click's point.
            Input_SetMousePosition(Vector2(float(event->button.x), float(event->button.y)));
            bool down = event->type == SDL_MOUSEBUTTONDOWN;
            SendMouseEvent(down ? kInputEventMouseButtonDown : kInputEventMouseButtonUp, WindowButton(event->button.button), 0.0f,
                           0.0f, 0.0f);
            if (down) {
                // A press in the window arms the one leave event the window will pass on.
                if (Window* w = WindowOrMain(event->button.windowID)) w->trackMouseLeave();
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            float amount = WheelAmount(event->wheel);
            if (amount != 0.0f) SendMouseEvent(kInputEventMouseWheelMoved, 0, 0.0f, 0.0f, amount);
            break;
        }
        default: break;
    }
}

// Raw mouse input: relative motion scaled by the raw speed, buttons 1 to 5,
// wheel steps of 120; only while the window is in the foreground.
void ProcessRawMouse(const SDL_Event* event) {
    // Each SDL event kind keeps its window id in a different union member.
    Uint32 windowId = event->type == SDL_MOUSEMOTION ? event->motion.windowID
                      : event->type == SDL_MOUSEWHEEL ? event->wheel.windowID
                                                      : event->button.windowID;
    Window* w = WindowOrMain(windowId);
    // Raw input is dropped unless the window has focus, so clicks and motion elsewhere are
    // ignored.
    if (!w || !w->hasFocus()) return;
    switch (event->type) {
        case SDL_MOUSEMOTION: {
            float dx = float(event->motion.xrel), dy = float(event->motion.yrel);
            float speed = Input_GetRawMouseSpeed();
            Vector4 old = Input_GetMousePosition();
            // The stored position moves by the scaled delta, but the event carries SDL's unscaled
            // relative motion. Example: speed 2 and xrel 3 move the position by 6 and report 3.
            Input_SetMousePosition(Vector2(old.x + dx * speed, old.y + dy * speed));
            int held = -1;
            // Drag events name the lowest held button: with bits 0 and 2 set, button 0.
            for (int b = 0; b < 5; ++b) {
                if (sRawButtons & (1u << b)) {
                    held = b;
                    break;
                }
            }
            if (held >= 0)
                SendMouseEvent(kInputEventMouseDragged, held, dx, dy, 0.0f);
            else
                SendMouseEvent(kInputEventMouseMoved, 0, dx, dy, 0.0f);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = RawButton(event->button.button);
            if (b < 0) break;
            bool down = event->type == SDL_MOUSEBUTTONDOWN;
            if (down)
                sRawButtons |= 1u << b;
            else
                sRawButtons &= ~(1u << b);
            SendMouseEvent(down ? kInputEventMouseButtonDown : kInputEventMouseButtonUp, b, 0.0f, 0.0f, 0.0f);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float amount = WheelAmount(event->wheel);
            // One wheel notch becomes 120, so the raw path reports steps of 120 where the window
            // path reports 1.
            if (amount != 0.0f) SendMouseEvent(kInputEventMouseWheelMoved, 0, 0.0f, 0.0f, amount * 120.0f);
            break;
        }
        default: break;
    }
}

bool ProcessWindowEvent(const SDL_WindowEvent& e) {
    Window* w = FindWindow(e.windowID);
    if (!w) return false;
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window hears of the new size before listeners of the resize event.
            w->notifyDidResize(e.data1, e.data2);
            SendWindowEvent(kSystemEventWindowDidResize, w);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Kernel_Log("sendAppDidGainFocus");
            // Gaining focus tells the application first and then the window; losing focus below
            // runs in the reverse order.
            SendSystemEvent(kSystemEventApplicationDidGainFocus);
            w->notifyDidGainFocus();
            Kernel_Log("sendWindowDidGainFocus");
            SendWindowEvent(kSystemEventWindowDidGainFocus, w);
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The window saves cursor state and drops the clip before any listener hears of the
            // loss.
            w->notifyWillLoseFocus();
            Kernel_Log("sendWindowWillLoseFocus");
            SendWindowEvent(kSystemEventWindowWillLoseFocus, w);
            Kernel_Log("sendAppWillLoseFocus");
            SendSystemEvent(kSystemEventApplicationWillLoseFocus);
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            // Only the request: the window stays until it is deleted.
            SendSystemEvent(kSystemEventRequestQuit);
            return true;
        case SDL_WINDOWEVENT_LEAVE:
            // A leave is passed on only when a button press armed it; notifyMouseLeft then disarms
            // it, so later leaves are dropped until the next press.
            if (w->isMouseTracked()) {
                MouseEvent event;
                std::memset(&event, 0, sizeof(event));
                event.type = kInputEventMouseLeftWindow;
                Event_DispatchEvent(&event);
                w->notifyMouseLeft();
            }
            return true;
        case SDL_WINDOWEVENT_MOVED:
            w->notifyDidMove(e.data1, e.data2);
            return true;
        default:
            return false;
    }
}

void StartVideo() {
    // Video must run before any window exists; when it cannot start, Kernel_Panic is called here.
    if (!Display_StartVideo()) Kernel_Panic("window: failed to register class (0x%x)", 0u);
}

}  // namespace

Window::Window(WindowType windowType)
    : window(nullptr),
      type(windowType),
      reserved{0, 0, 0, 0},
      mouseTracked(false),
      cursorHiddenBeforeFocusLoss(false),
      focused(false),
      movingOrResizing(false),
      fullscreen(false) {
    if (type == kWindowTypeMain) sMainWindow = this;
}

Window::~Window() {
    if (sMainWindow == this) {
        sMainWindow = nullptr;
        os::SetDialogParent(nullptr);
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

Window* Window::CreateWithFlags(WindowType type, int x, int y, int width, int height, bool fullscreen) {
    Window* object = new Window(type);
    Uint32 flags = SDL_WINDOW_SHOWN | (fullscreen ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    // Runs before SDL_CreateWindow, whose first attempt asks for an OpenGL window.
    gpu::PrepareGLWindowFormat();
    SDL_Window* w = SDL_CreateWindow("", x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (!w) {
        // A video driver without OpenGL (SDL's dummy driver) still gets its
        // window, for events; drawing then fails in the render layer.
        Kernel_Log("window: %s; creating the window without OpenGL", SDL_GetError());
        w = SDL_CreateWindow("", x, y, width, height, flags);
    }
    if (!w) {
        Kernel_Log("window: %s", SDL_GetError());
        // The object is freed before the panic, so nothing is left holding a half-made window.
        delete object;
        Kernel_Panic("window: failed to create%s window (0x%x)", type == kWindowTypeMain ? " main" : "", 0u);
    }
    object->window = w;
    object->fullscreen = fullscreen;
    // Attaching the object lets FindWindow turn this window's event ids back into it.
    SDL_SetWindowData(w, kWindowDataName, object);
    if (type == kWindowTypeMain) os::SetDialogParent(w);
    SDL_DisableScreenSaver();
    return object;
}

namespace {

// Starts video and gives the main display's size and its bounds on the
// desktop (the size at (0, 0) when SDL cannot tell).
SDL_Rect StartMainDisplay(int* width, int* height) {
    StartVideo();
    Display* display = Display_GetMainDisplay();
    *width = display->getWidth();
    *height = display->getHeight();
    SDL_Rect bounds = {0, 0, *width, *height};
    // The callers use only x and y of the bounds; width and height come from the display's current
    // mode.
    SDL_GetDisplayBounds(0, &bounds);
    return bounds;
}

}  // namespace

Window* Window::Create(WindowType type, int width, int height) {
    int displayWidth = 0, displayHeight = 0;
    SDL_Rect bounds = StartMainDisplay(&displayWidth, &displayHeight);
    // Example: a 1280x720 client on a 1920x1080 display at (0,0) is placed at (320,180); a window
    // larger than the display gets a negative offset.
    int x = bounds.x + (displayWidth - width) / 2;
    int y = bounds.y + (displayHeight - height) / 2;
    Kernel_Log("window: creating %dx%d window at (%d,%d) (display %dx%d, requested %dx%d)", width, height, x, y, displayWidth,
               displayHeight, width, height);
    Window* object = CreateWithFlags(type, x, y, width, height, false);

    // Centre the outer rectangle, frame included, once the frame is known.
    int top = 0, left = 0, bottom = 0, right = 0;
    // With a 30-pixel title bar and 1-pixel sides and bottom, the outer size is 1282x751, so the
    // outer corner is (319,164) and the client moves to (320,194). Skipped when SDL cannot report
    // the frame or the frame is empty.
    if (SDL_GetWindowBordersSize(object->window, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0) {
        int outerX = bounds.x + (displayWidth - (width + left + right)) / 2;
        int outerY = bounds.y + (displayHeight - (height + top + bottom)) / 2;
        SDL_SetWindowPosition(object->window, outerX + left, outerY + top);
    }
    return object;
}

Window* Window::CreateFullscreen(WindowType type) {
    int displayWidth = 0, displayHeight = 0;
    SDL_Rect bounds = StartMainDisplay(&displayWidth, &displayHeight);
    Kernel_Log("window: creating fullscreen window (display %dx%d)", displayWidth, displayHeight);
    // SDL_WINDOW_FULLSCREEN_DESKTOP keeps the desktop mode, so the display's current size is the
    // window size and no mode change is involved.
    Window* object = CreateWithFlags(type, bounds.x, bounds.y, displayWidth, displayHeight, true);
    return object;
}

void Window::notifyDidResize(int, int) {}

void Window::setTitle(const char* title) {
    if (window) SDL_SetWindowTitle(window, title ? title : "");
}

void Window::setIcon(SDL_Surface* icon) {
    if (window && icon) SDL_SetWindowIcon(window, icon);
}

int Window::getX() const { return 0; }
int Window::getY() const { return 0; }

int Window::getWidth() const {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return w;
}

int Window::getHeight() const {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return h;
}

void Window::notifyDidGainFocus() {
    Kernel_Log("window: gained focus");
    // With raw input, the clip is restored on focus, and a cursor hidden before the focus loss is
    // hidden again.
    if (Input_IsRawMouseInputEnabled()) Input_ClipMouseToWindow(this);
    if (cursorHiddenBeforeFocusLoss) Input_EnableMouseCursor(false);
    focused = true;
}

void Window::notifyWillLoseFocus() {
    Kernel_Log("window: losing focus");
    if (Input_IsRawMouseInputEnabled()) Input_ClearMouseClip();
    // Remembers whether the cursor was hidden, then shows it so the user has a pointer while the
    // window is away.
    cursorHiddenBeforeFocusLoss = !Input_IsMouseCursorEnabled();
    Input_EnableMouseCursor(true);
    focused = false;
}

void Window::notifyDidStartMovingOrResizing() {
    // The clip is lifted while moving or resizing and put back by notifyDidFinishMovingOrResizing,
    // in both cases only when focused with raw input on.
    if (focused && Input_IsRawMouseInputEnabled()) Input_ClearMouseClip();
    movingOrResizing = true;
}

void Window::notifyDidFinishMovingOrResizing() {
    if (focused && Input_IsRawMouseInputEnabled()) Input_ClipMouseToWindow(this);
    movingOrResizing = false;
}

// SDL reports every leave; the window passes one on only after a button went
// down in it, and then once.
void Window::trackMouseLeave() {
    if (!mouseTracked) mouseTracked = window != nullptr;
}

void Window::notifyMouseLeft() { mouseTracked = false; }

void Window::notifyDidMove(int, int) {}

Window* Window_GetMainWindow() { return sMainWindow; }

bool Window_ProcessEvent(const SDL_Event* event) {
    switch (event->type) {
        case SDL_QUIT:
            SendSystemEvent(kSystemEventRequestQuit);
            return true;
        case SDL_WINDOWEVENT:
            return ProcessWindowEvent(event->window);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent keyEvent;
            // Keys without a virtual-key code are reported as unhandled.
            if (!VirtualKey_FillKeyEvent(event->key.keysym.sym, event->key.keysym.mod, &keyEvent)) return false;
            keyEvent.type = event->type == SDL_KEYDOWN ? kInputEventKeyDown : kInputEventKeyUp;
            Event_DispatchEvent(&keyEvent);
            return true;
        }
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            // Checked per event, so turning raw input on or off takes effect on the next event;
            // every mouse event counts as handled.
            if (Input_IsRawMouseInputEnabled())
                ProcessRawMouse(event);
            else
                ProcessWindowMouse(event);
            return true;
        default:
            return false;
    }
}

}  // namespace brisvel
