// The platform's user-music library, as the game and the menu see it. This
// platform has none: no playlists, no files, and a state that stays idle (1).
#pragma once

namespace Pennet {
namespace UserMusic {

enum State : int { kStateIdle = 1, kStateLoading = 2, kStateReady = 3 };

void Init();
void Update();
void Shutdown();
void Unload();
void SetPlaylist(int index);
// Writes nothing here: the library holds no files.
void FileName(int index, char* out, int capacity);
int GetState();
int NumPlaylists();
int NumFiles();
const char* PlaylistName(int index);
const char* TrackName();
const char* TrackArtist();
int GetIndexFromID(int id);
int GetIDFromIndex(int index);
int GetNullID();

}  // namespace UserMusic
}  // namespace Pennet
