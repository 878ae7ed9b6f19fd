/* The floor of bench/compare: the least a renaming program has to do for the compared job, written as plainly
 * as it gets. It reads the folder, turns every name that matches ^file_(\d+) into img_$1 with PCRE2, checks
 * that nothing exists at the target and renames without replacing (renameat2 with RENAME_NOREPLACE). With -n it
 * prints the plan ("old -> new", full paths) instead of renaming. Any faster tool skips one of those steps.
 *
 * Usage: floor [-n] <folder>
 * Exit code 0 when every matching entry was planned or renamed, 1 when one was refused, 2 on a usage error. */
#define _GNU_SOURCE
#define PCRE2_CODE_UNIT_WIDTH 8

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pcre2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kPattern[] = "^file_(\\d+)";
static const char kReplacement[] = "img_$1";

/* The names of the folder, read in full before the first rename so that renamed entries cannot come round
 * again in the listing. */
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

static int ReadNames(int folderFd, struct NameList* list) {
    const int listingFd = dup(folderFd);
    if (listingFd < 0) return -1;
    DIR* folder = fdopendir(listingFd);
    if (!folder) {
        close(listingFd);
        return -1;
    }
    const struct dirent* entry;
    int result = 0;
    errno = 0;
    while ((entry = readdir(folder)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if (AddName(list, entry->d_name) != 0) {
            result = -1;
            break;
        }
    }
    if (errno != 0) result = -1;
    closedir(folder);
    return result;
}

int main(int argc, char** argv) {
    int testOnly = 0;
    const char* folderPath = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-n") == 0)
            testOnly = 1;
        else if (!folderPath)
            folderPath = argv[i];
        else
            folderPath = NULL, i = argc;
    }
    if (!folderPath) {
        fprintf(stderr, "Usage: floor [-n] <folder>\n");
        return 2;
    }

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile((PCRE2_SPTR)kPattern, PCRE2_ZERO_TERMINATED, PCRE2_UTF, &errorCode, &errorOffset, NULL);
    if (!code) {
        fprintf(stderr, "floor: cannot compile %s\n", kPattern);
        return 2;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* matchData = pcre2_match_data_create_from_pattern(code, NULL);

    const int folderFd = open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct NameList list = {NULL, 0, 0};
    if (folderFd < 0 || ReadNames(folderFd, &list) != 0) {
        fprintf(stderr, "floor: cannot read %s: %s\n", folderPath, strerror(errno));
        return 2;
    }

    static char output[1 << 16];
    setvbuf(stdout, output, _IOFBF, sizeof output);
    int failed = 0;
    for (size_t i = 0; i < list.count; ++i) {
        const char* name = list.names[i];
        PCRE2_UCHAR newName[4096];
        PCRE2_SIZE newLength = sizeof newName;
        const int substituted = pcre2_substitute(code, (PCRE2_SPTR)name, PCRE2_ZERO_TERMINATED, 0, 0, matchData, NULL,
                                                 (PCRE2_SPTR)kReplacement, PCRE2_ZERO_TERMINATED, newName, &newLength);
        if (substituted <= 0) continue; /* no match (0) or a name too long for the buffer */

        struct stat target;
        if (fstatat(folderFd, (const char*)newName, &target, AT_SYMLINK_NOFOLLOW) == 0) {
            fprintf(stderr, "floor: %s/%s exists\n", folderPath, (const char*)newName);
            failed = 1;
            continue;
        }
        if (testOnly) {
            printf("%s/%s -> %s/%s\n", folderPath, name, folderPath, (const char*)newName);
        } else if (renameat2(folderFd, name, folderFd, (const char*)newName, RENAME_NOREPLACE) != 0) {
            fprintf(stderr, "floor: %s/%s: %s\n", folderPath, name, strerror(errno));
            failed = 1;
        }
    }
    fflush(stdout);

    for (size_t i = 0; i < list.count; ++i)
        free(list.names[i]);
    free(list.names);
    close(folderFd);
    pcre2_match_data_free(matchData);
    pcre2_code_free(code);
    return failed;
}
