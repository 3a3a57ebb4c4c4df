// The engine's window, an SDL window: the main window is either a centred
// window of a requested client size or a full-screen window of the display's
// size. Its event handler (Window_ProcessEvent) turns SDL's window, keyboard
// and mouse events into the engine's input events (mouse, keys) and system
// events (quit, focus, resize). The window is made for OpenGL; the render
// layer creates its context on getSDLWindow().
#pragma once

#include "brisvel/kernel/Types.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace brisvel {

// 0 is the main window; any other value a secondary window.
enum WindowType {
    kWindowTypeMain = 0,
    kWindowTypeSecondary = 1,
};

class Window {
public:
    // A centred window of the given client size; stops the program on failure.
    static Window* Create(WindowType type, int width, int height);
    // A full-screen window of the display's size (the desktop's mode).
    static Window* CreateFullscreen(WindowType type);

    virtual ~Window();
    virtual void notifyDidResize(int width, int height);

    void setTitle(const char* title);
    void setIcon(SDL_Surface* icon);

    // The client rectangle: left and top are 0, width and height its size.
    int getX() const;
    int getY() const;
    int getWidth() const;
    int getHeight() const;

    void notifyDidGainFocus();
    void notifyWillLoseFocus();
    void notifyDidStartMovingOrResizing();
    void notifyDidFinishMovingOrResizing();
    void trackMouseLeave();
    void notifyMouseLeft();
    void notifyDidMove(int x, int y);

    SDL_Window* getSDLWindow() const { return window; }
    WindowType getType() const { return type; }
    bool isFullscreen() const { return fullscreen; }
    bool hasFocus() const { return focused; }
    bool isMouseTracked() const { return mouseTracked; }

protected:
    explicit Window(WindowType type);

private:
    static Window* CreateWithFlags(WindowType type, int x, int y, int width, int height, bool fullscreen);

    SDL_Window* window;
    WindowType type;
    u32 reserved[4];
    bool mouseTracked;
    bool cursorHiddenBeforeFocusLoss;
    bool focused;
    bool movingOrResizing;
    bool fullscreen;
};

Window* Window_GetMainWindow();

// The window layer's share of the message pump: window events, quit, keys and
// mouse. True when the event was handled.
bool Window_ProcessEvent(const SDL_Event* event);

}  // namespace brisvel
