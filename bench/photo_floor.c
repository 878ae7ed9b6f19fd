/* The floor of bench/compare-photos: the least a program has to do to rename photos by date taken, written as
 * plainly as it gets. It reads the folder, and for every entry reads the first 64 KiB, walks the JPEG segments
 * to the EXIF block, follows IFD0 to the EXIF directory, takes DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") and
 * renames the file to YYYYMMDD_HHMMSS.jpg without replacing (renameat2 with RENAME_NOREPLACE); a taken name gets
 * _001, _002 ... Files without a date keep their names.
 *
 * Usage: photo_floor <folder>
 * Exit code 0 when every photo with a date was renamed, 1 when one was refused, 2 on a usage error. */
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kHeadSize = 64 * 1024, kDateLength = 19, kMaxEntries = 1000 };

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

static unsigned Get16(const unsigned char* p, int big) {
    return big ? (unsigned)(p[0] << 8 | p[1]) : (unsigned)(p[1] << 8 | p[0]);
}

static uint32_t Get32(const unsigned char* p, int big) {
    return big ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]
               : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

/* The value offset of tag in the directory at offset dir of the TIFF block (size bytes); 0 when absent. */
static uint32_t FindTag(const unsigned char* tiff, size_t size, uint32_t dir, unsigned tag, int big) {
    if (dir + 2 > size) return 0;
    const unsigned count = Get16(tiff + dir, big);
    if (count > kMaxEntries) return 0;
    for (unsigned i = 0; i < count; i++) {
        const size_t entry = dir + 2 + 12 * (size_t)i;
        if (entry + 12 > size) return 0;
        if (Get16(tiff + entry, big) == tag) return Get32(tiff + entry + 8, big);
    }
    return 0;
}

/* DateTimeOriginal of the JPEG head, copied to date; 0 when found. */
static int FindDate(const unsigned char* head, size_t size, char* date) {
    if (size < 4 || head[0] != 0xFF || head[1] != 0xD8) return -1;
    size_t pos = 2;
    while (pos + 4 <= size && head[pos] == 0xFF) {
        const unsigned marker = head[pos + 1];
        const size_t length = (size_t)head[pos + 2] << 8 | head[pos + 3];
        if (marker == 0xDA || marker == 0xD9 || length < 2) return -1;
        if (marker == 0xE1 && length >= 16 && pos + 2 + length <= size && memcmp(head + pos + 4, "Exif\0\0", 6) == 0) {
            const unsigned char* tiff = head + pos + 10;
            const size_t tiffSize = length - 8;
            const int big = tiff[0] == 'M';
            const uint32_t exifDir = FindTag(tiff, tiffSize, Get32(tiff + 4, big), 0x8769, big);
            if (exifDir == 0) return -1;
            const uint32_t dateOffset = FindTag(tiff, tiffSize, exifDir, 0x9003, big);
            if (dateOffset == 0 || dateOffset + kDateLength > tiffSize) return -1;
            memcpy(date, tiff + dateOffset, kDateLength);
            return 0;
        }
        pos += 2 + length;
    }
    return -1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "Usage: photo_floor <folder>\n");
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

    static unsigned char head[kHeadSize];
    int refused = 0;
    for (size_t i = 0; i < list.count; i++) {
        const int file = openat(folder, list.names[i], O_RDONLY);
        if (file < 0) {
            refused = 1;
            continue;
        }
        const ssize_t got = read(file, head, sizeof head);
        close(file);
        char date[kDateLength];
        if (got <= 0 || FindDate(head, (size_t)got, date) != 0) continue;
        char name[64];
        snprintf(name, sizeof name, "%.4s%.2s%.2s_%.2s%.2s%.2s.jpg", date, date + 5, date + 8, date + 11, date + 14,
                 date + 17);
        int done = renameat2(folder, list.names[i], folder, name, RENAME_NOREPLACE) == 0;
        for (int n = 1; !done && errno == EEXIST && n < 1000; n++) {
            snprintf(name, sizeof name, "%.4s%.2s%.2s_%.2s%.2s%.2s_%03d.jpg", date, date + 5, date + 8, date + 11,
                     date + 14, date + 17, n);
            done = renameat2(folder, list.names[i], folder, name, RENAME_NOREPLACE) == 0;
        }
        if (!done) refused = 1;
    }
    close(folder);
    return refused;
}
