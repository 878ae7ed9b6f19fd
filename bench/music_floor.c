/* The floor of bench/compare-music: the least a program has to do to rename MP3s to "Artist - Title.mp3",
 * written as plainly as it gets. It reads the folder, and for every entry reads the first 4 KiB, checks the
 * ID3v2 header (versions 2.2 to 2.4), walks the frames to the artist (TPE1, TP1 in 2.2) and the title (TIT2, TT2)
 * and renames without replacing (renameat2 with RENAME_NOREPLACE). A tag whose frames run past the first 4 KiB
 * before both are found is read whole. Text in ISO-8859-1 and UTF-16 is turned into UTF-8 and ends at its
 * first zero. Files without both values, or whose values hold a "/", keep their names.
 *
 * Usage: music_floor <folder>
 * Exit code 0 when every file with both values was renamed, 1 when one was refused, 2 on a usage error. */
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kHeadSize = 4096, kHeaderSize = 10, kMaxText = 1024, kMaxTag = 64 * 1024 * 1024 };

struct NameList {
    char** names;
    size_t count;
    size_t capacity;
};

static int AddName(struct NameList* list, const char* name) {
    if (list->count == list->capacity) {
        const size_t capacity = list->capacity ? list->capacity * 2 : 1024;
        char** grown = realloc(list->names, capacity * sizeof *grown);
        if (!grown) return -1;
        list->names = grown;
        list->capacity = capacity;
    }
    char* copy = strdup(name);
    if (!copy) return -1;
    list->names[list->count++] = copy;
    return 0;
}

static uint32_t SyncSafe(const unsigned char* p) {
    return (uint32_t)(p[0] & 0x7F) << 21 | (uint32_t)(p[1] & 0x7F) << 14 | (uint32_t)(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

static char* PutUtf8(char* out, unsigned code) {
    if (code < 0x80) {
        *out++ = (char)code;
    } else if (code < 0x800) {
        *out++ = (char)(0xC0 | code >> 6);
        *out++ = (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = (char)(0xE0 | code >> 12);
        *out++ = (char)(0x80 | (code >> 6 & 0x3F));
        *out++ = (char)(0x80 | (code & 0x3F));
    } else {
        *out++ = (char)(0xF0 | code >> 18);
        *out++ = (char)(0x80 | (code >> 12 & 0x3F));
        *out++ = (char)(0x80 | (code >> 6 & 0x3F));
        *out++ = (char)(0x80 | (code & 0x3F));
    }
    return out;
}

/* The text of a text frame body as UTF-8 in out (kMaxText * 4 + 1 bytes), up to its first zero. */
static void FrameText(const unsigned char* body, size_t size, char* out) {
    char* end = out;
    if (size > kMaxText) size = kMaxText;
    if (size > 0) {
        const unsigned encoding = body[0];
        const unsigned char* p = body + 1;
        const unsigned char* last = body + size;
        if (encoding == 0) {
            for (; p < last && *p; p++)
                end = PutUtf8(end, *p);
        } else if (encoding == 3) {
            for (; p < last && *p; p++)
                *end++ = (char)*p;
        } else if (encoding == 1 || encoding == 2) {
            int big = encoding == 2;
            if (encoding == 1 && last - p >= 2 && (p[0] == 0xFE || p[0] == 0xFF) && p[0] + p[1] == 0x1FD) {
                big = p[0] == 0xFE;
                p += 2;
            }
            for (; last - p >= 2; p += 2) {
                unsigned unit = big ? (unsigned)(p[0] << 8 | p[1]) : (unsigned)(p[1] << 8 | p[0]);
                if (unit == 0) break;
                if (unit >= 0xD800 && unit < 0xDC00 && last - p >= 4) {
                    const unsigned low = big ? (unsigned)(p[2] << 8 | p[3]) : (unsigned)(p[3] << 8 | p[2]);
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    p += 2;
                }
                end = PutUtf8(end, unit);
            }
        }
    }
    *end = '\0';
}

/* Artist and title of the tag's frames (bytes after the tag header, extended header included); 0 when both
 * were found, 1 when the frames ran out first. */
static int WalkFrames(const unsigned char* frames, size_t size, unsigned version, char* artist, char* title) {
    const size_t idLength = version == 2 ? 3 : 4;
    const size_t headerLength = version == 2 ? 6 : 10;
    size_t pos = 0;
    artist[0] = title[0] = '\0';
    while (pos + headerLength <= size && frames[pos] != 0) {
        const unsigned char* header = frames + pos;
        size_t length;
        if (version == 2) {
            length = (size_t)header[3] << 16 | (size_t)header[4] << 8 | header[5];
        } else if (version == 3) {
            length = (size_t)header[4] << 24 | (size_t)header[5] << 16 | (size_t)header[6] << 8 | header[7];
        } else {
            length = SyncSafe(header + 4);
        }
        pos += headerLength;
        if (length > size - pos) return 1;
        if (memcmp(header, version == 2 ? "TP1" : "TPE1", idLength) == 0) FrameText(frames + pos, length, artist);
        if (memcmp(header, version == 2 ? "TT2" : "TIT2", idLength) == 0) FrameText(frames + pos, length, title);
        if (artist[0] && title[0]) return 0;
        pos += length;
    }
    return 1;
}

/* Artist and title of the open file; 0 when both were found. */
static int ReadTags(int file, char* artist, char* title) {
    static unsigned char head[kHeadSize];
    const ssize_t got = read(file, head, sizeof head);
    if (got < kHeaderSize || memcmp(head, "ID3", 3) != 0 || head[3] < 2 || head[3] > 4) return -1;
    const unsigned version = head[3];
    size_t start = kHeaderSize;
    const size_t tagEnd = kHeaderSize + SyncSafe(head + 6);
    if (version > 2 && (head[5] & 0x40) && got >= kHeaderSize + 4)
        start += version == 4
                     ? SyncSafe(head + kHeaderSize)
                     : 4 + ((size_t)head[10] << 24 | (size_t)head[11] << 16 | (size_t)head[12] << 8 | head[13]);
    if (start >= tagEnd) return -1;
    const size_t inHead = (size_t)got < tagEnd ? (size_t)got : tagEnd;
    if (start < inHead && WalkFrames(head + start, inHead - start, version, artist, title) == 0) return 0;
    if (inHead == tagEnd || tagEnd > kMaxTag) return -1;
    unsigned char* tag = malloc(tagEnd);
    int found = -1;
    if (tag && pread(file, tag, tagEnd, 0) == (ssize_t)tagEnd)
        found = WalkFrames(tag + start, tagEnd - start, version, artist, title) == 0 ? 0 : -1;
    free(tag);
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "Usage: music_floor <folder>\n");
        return 2;
    }
    const int folder = open(argv[1], O_RDONLY | O_DIRECTORY);
    DIR* dir = folder < 0 ? NULL : fdopendir(dup(folder));
    if (!dir) {
        perror(argv[1]);
        return 2;
    }
    struct NameList list = {0};
    for (struct dirent* entry; (entry = readdir(dir));) {
        if (entry->d_name[0] == '.') continue;
        if (AddName(&list, entry->d_name) != 0) return 2;
    }
    closedir(dir);

    static char artist[kMaxText * 4 + 1], title[kMaxText * 4 + 1], name[sizeof artist + sizeof title + 8];
    int refused = 0;
    for (size_t i = 0; i < list.count; i++) {
        const int file = openat(folder, list.names[i], O_RDONLY);
        if (file < 0) {
            refused = 1;
            continue;
        }
        const int found = ReadTags(file, artist, title);
        close(file);
        if (found != 0 || strchr(artist, '/') || strchr(title, '/')) continue;
        snprintf(name, sizeof name, "%s - %s.mp3", artist, title);
        if (renameat2(folder, list.names[i], folder, name, RENAME_NOREPLACE) != 0) refused = 1;
    }
    close(folder);
    return refused;
}
