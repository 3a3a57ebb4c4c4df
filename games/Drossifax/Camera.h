// The match camera: at the start of each round a scripted pan over the arena in three
// phases that a pressed button speeds up, then the thrones start and the display shows
// its splash and the count; during play it frames every fighter and the ball, zooming
// out as they spread, with a shake that hits kick. Its output is ScreenView.
#pragma once

#include "games/Drossifax/GameObject.h"

namespace Drossifax {

class Camera : public GameObject {
public:
    explicit Camera(Room* room);
    void Process() override;

    void PrepareIntroPan();
    void CheckKeyPresses();
    void CheckSplashState();
    void DoZoom();
    void UpdateCamera();
    void ToggleOverride();
    // Shakes the view for `steps` steps with the two amplitudes (a later, shorter shake
    // does not cut a running one short).
    void Shake(float steps, float ampX, float ampY);
    // The fighter in a slot, or none.
    GameObject* GetPlayer(int slot) const;

    float panSpeed = 0;
    int introPhase = 0;  // 0, 1, 2 pan phases; 999 sudden death; -1 over
    int introWait = 480;
    brisvel::u8 resetFlag = 1;
    float viewLeft, viewRight, viewTop, viewBottom;
    float targetLeft = 0, targetRight = 0, targetTop = 0, targetBottom = 0;
    brisvel::u8 fixedView = 1;
    float m_ViewSpeed = 40;
    float roomWidth, roomHeight;
    float viewHeight = 500, viewWidth = 300;
    float minViewWidth = 300;
    float bottomMargin = 0;
    float marginStep = 2;
    float panFactor[3] = {0.005f, 0.005f, 0.0015f};
    float shakeTime = 0;
    float shakeAmpX = 0, shakeAmpY = 0;
    float kickX = 0, kickY = 0;
    float shakeX = 0, shakeY = 0;
    float viewX = 0, viewY = 0;
    float shownWidth = 800, shownHeight = 600;
    float centreX = 0, centreY = 0;
    int keyAlarm = -1;
    int splashAlarm = -1;

private:
    void IntroWait();
    // The x and y of a slot's fighter, or of its start when the slot has none.
    float SlotX(int slot) const;
    float SlotY(int slot) const;
    void SetSplashMode(int mode);
    void FlashWater(bool rightHalf);
    void EndIntro();
};

}  // namespace Drossifax
