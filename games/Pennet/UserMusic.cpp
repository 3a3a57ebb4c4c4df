/*
 * Gives the user-music interface empty bodies: every call does nothing or reports an idle state,
 * no playlists or files and empty names. IDs and indices are the same number.
 */
#include "games/Pennet/UserMusic.h"

namespace Pennet {
namespace UserMusic {

void Init() {}
void Update() {}
void Shutdown() {}
void Unload() {}
void SetPlaylist(int) {}
void FileName(int, char*, int) {}
int GetState() { return kStateIdle; }
int NumPlaylists() { return 0; }
int NumFiles() { return 0; }
const char* PlaylistName(int) { return ""; }
const char* TrackName() { return ""; }
const char* TrackArtist() { return ""; }
int GetIndexFromID(int id) { return id; }
int GetIDFromIndex(int index) { return index; }
int GetNullID() { return 0; }

}  // namespace UserMusic
}  // namespace Pennet
