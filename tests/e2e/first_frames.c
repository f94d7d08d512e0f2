/* Records every frame a program's window shows on the screen from its start: lays a curtain of
 * one colour (0x010203, which nothing of the launcher paints) over the screen's top left area,
 * starts the program, and reads that area back from the X server as often as it can, writing each
 * frame that differs from the one before as a PPM file, for the time given. What a
 * window shows before it paints (the pixels of the curtain, or whatever the system fills a new
 * window with) is then in the frames, however short it showed.
 *
 *   first_frames <width> <height> <folder> <ms> -- <program> [argument...]
 *
 * Prints "frames N" and ends with the program's exit status unknown: the program is left
 * running, and its pid printed as "pid P" for the caller to end. */
#include <xcb/xcb.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(int argc, char** argv)
{
    if (argc < 7 || strcmp(argv[5], "--") != 0) {
        fprintf(stderr, "usage: first_frames <width> <height> <folder> <ms> -- <program>...\n");
        return 2;
    }
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    const char* folder = argv[3];
    const long long duration = atoll(argv[4]);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "first_frames: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t curtain = xcb_generate_id(c);
    const uint32_t values[] = {0x010203, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, curtain, screen->root, 0, 0, (uint16_t)width,
                      (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, curtain);
    /* A round trip: the curtain is on the screen before the program starts. */
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));

    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[6], argv + 6);
        _exit(127);
    }
    printf("pid %d\n", (int)pid);
    unsigned char* last = NULL;
    size_t lastLength = 0;
    int frames = 0;
    const long long start = now_ms();
    long long changed = start;
    while (now_ms() - start < duration) {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                              (uint16_t)width, (uint16_t)height, ~0u),
                                NULL);
        if (!reply)
            break;
        const unsigned char* data = xcb_get_image_data(reply);
        const size_t length = (size_t)xcb_get_image_data_length(reply);
        if (!last || length != lastLength || memcmp(last, data, length) != 0) {
            free(last);
            last = malloc(length);
            memcpy(last, data, length);
            lastLength = length;
            changed = now_ms();
            char path[4096];
            snprintf(path, sizeof path, "%s/frame-%04d-%06lld.ppm", folder, frames,
                     changed - start);
            FILE* out = fopen(path, "wb");
            if (out) {
                /* 32 bits a pixel, blue first: written as RGB. */
                fprintf(out, "P6\n%d %d\n255\n", width, height);
                for (size_t i = 0; i + 3 < length && i / 4 < (size_t)width * (size_t)height;
                     i += 4) {
                    const unsigned char rgb[3] = {data[i + 2], data[i + 1], data[i]};
                    fwrite(rgb, 1, 3, out);
                }
                fclose(out);
            }
            ++frames;
        }
        free(reply);
    }
    printf("frames %d\n", frames);
    free(last);
    xcb_disconnect(c);
    return 0;
}
