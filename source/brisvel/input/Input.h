// The input module: starts and stops SDL's game-controller and haptic
// subsystems, pumps the controller events into the four gamepad slots once a
// frame, re-scans for controllers at a fixed interval, and keeps the mouse
// position, the raw-mouse mode and the cursor's visibility. Event_ProcessEvents
// (brisvel/kernel/Event.h) is the message pump for every other event.
#pragma once

#include "brisvel/kernel/Kernel.h"

union SDL_Event;

namespace brisvel {

class Gamepad;
class Window;
struct Rect;  // brisvel/math/Rect.h
struct Vector2;
struct Vector4;  // brisvel/math/Vector.h

void Input_Begin(const KernelConfig& config);
void Input_End();
void Input_Update();

// Hands one SDL event to its receiver: controller events to the gamepad slots,
// window, keyboard, mouse and quit events to the window layer. True when the
// event was handled.
bool Input_ProcessEvent(const SDL_Event* event);

// The most controller events handled per Input_Update, axis motion not
// counted; more wait a frame.
enum { kInputEventsPerUpdate = 32 };

// The mouse position (x, y, 0, 0).
Vector4 Input_GetMousePosition();
// Stores the position; with raw mouse input on and non-empty bounds, clamped
// into them.
void Input_SetMousePosition(const Vector2& position);

bool Input_IsMouseCursorEnabled();
void Input_EnableMouseCursor(bool enable);

bool Input_IsRawMouseInputEnabled();
void Input_EnableRawMouseInput(bool enable);
// The rectangle raw mouse motion is kept in (left, top, width, height).
void Input_SetRawMouseBounds(const Rect& bounds);
float Input_GetRawMouseSpeed();
void Input_SetRawMouseSpeed(float speed);

int Input_GetMaxGamepads();
int Input_GetNumConnectedGamepads();
bool Input_IsGamepadConnectedAt(int index);
// The slot's gamepad when connected, else null (slots 0 to 3).
Gamepad* Input_GetGamepadAt(int index);

unsigned Input_GetGamepadMask();
void Input_SetGamepadMask(unsigned mask);
void Input_ClipMouseToWindow(Window* window);
void Input_ClearMouseClip();
void Input_SetGamepadVibration(int index, float low, float high);
void Input_PollAllDevices();

int Input_PollForConnectedGamepads();

}  // namespace brisvel
