/* libvlc.dll for Wine: each function the program binds, forwarded to the host's libvlc 3.0.
 *
 * The program's functions are Windows code (ms_abi), and must run on threads Wine knows. libvlc
 * calls back on threads of its own, so the host side of a callback only queues what it was told,
 * and one thread made with CreateThread hands each item to the program, oldest first. Log lines
 * are formatted on the host, where the va_list is libvlc's, and reach the program as "%s" with a
 * Windows va_list.
 *
 * Once libvlc_event_detach or libvlc_log_unset returns, nothing more arrives for that
 * registration: what is queued for it is dropped, and a delivery under way is waited for.
 *
 * With LIBVLC_BRIDGE_LOG naming a file, each call the program makes and each delivery is written
 * there, one a line, so a test can check their order against the real libvlc.
 */
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <vlc/vlc.h>

#include <windef.h>
#include <winbase.h>

typedef void(CDECL *program_event_cb)(const libvlc_event_t *event, void *data);
typedef void(CDECL *program_log_cb)(void *data, int level, const void *context,
                                     const char *format, __builtin_ms_va_list arguments);

/* A callback the program registered, as the host's callback knows it. */
struct registration {
    struct registration *next;
    void *source; /* the event manager or the libvlc instance */
    int event_type;
    void *callback;
    void *data;
};

/* What libvlc_log_get_context answers for a delivered line. */
struct log_context {
    char module[64];
};

struct item {
    struct item *next;
    struct registration *registration;
    int is_log;
    libvlc_event_t event;
    int level;
    struct log_context context;
    char line[1024];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t queued = PTHREAD_COND_INITIALIZER;
static pthread_cond_t delivered = PTHREAD_COND_INITIALIZER;
static struct item *queue_head, *queue_tail;
static struct registration *registrations;
static struct registration *delivering;
static DWORD delivery_thread_id;
static INIT_ONCE delivery_started = INIT_ONCE_STATIC_INIT;

static pthread_mutex_t trace_lock = PTHREAD_MUTEX_INITIALIZER;

static void trace(const char *format, ...) {
    static FILE *file;
    static int opened;
    pthread_mutex_lock(&trace_lock);
    if (!opened) {
        const char *path = getenv("LIBVLC_BRIDGE_LOG");
        file = path ? fopen(path, "a") : NULL;
        opened = 1;
    }
    if (file) {
        va_list arguments;
        va_start(arguments, format);
        vfprintf(file, format, arguments);
        va_end(arguments);
        fputc('\n', file);
        fflush(file);
    }
    pthread_mutex_unlock(&trace_lock);
}

/* The exported name of the calling function: its own minus the prefix. */
#define TRACE_CALL() trace("%s", __func__ + sizeof "bridge_" - 1)

static void CDECL call_log(program_log_cb callback, void *data, int level, const void *context,
                           const char *format, ...) {
    __builtin_ms_va_list arguments;
    __builtin_ms_va_start(arguments, format);
    callback(data, level, context, format, arguments);
    __builtin_ms_va_end(arguments);
}

static DWORD WINAPI deliver(void *unused) {
    (void)unused;
    pthread_mutex_lock(&lock);
    for (;;) {
        while (!queue_head) pthread_cond_wait(&queued, &lock);
        struct item *item = queue_head;
        queue_head = item->next;
        if (!queue_head) queue_tail = NULL;
        delivering = item->registration;
        pthread_mutex_unlock(&lock);

        struct registration *r = item->registration;
        if (item->is_log) {
            trace("delivered log");
            call_log((program_log_cb)r->callback, r->data, item->level, &item->context, "%s",
                     item->line);
        } else {
            trace("delivered event %d", item->event.type);
            ((program_event_cb)r->callback)(&item->event, r->data);
        }
        free(item);

        pthread_mutex_lock(&lock);
        delivering = NULL;
        pthread_cond_broadcast(&delivered);
    }
    return 0;
}

static BOOL CALLBACK start_delivery(INIT_ONCE *once, void *parameter, void **context) {
    (void)once, (void)parameter, (void)context;
    HANDLE thread = CreateThread(NULL, 0, deliver, NULL, 0, &delivery_thread_id);
    if (!thread) return FALSE;
    CloseHandle(thread);
    return TRUE;
}

/* Runs on libvlc's threads: no Windows code here. */
static void enqueue(struct item *item) {
    pthread_mutex_lock(&lock);
    if (queue_tail)
        queue_tail->next = item;
    else
        queue_head = item;
    queue_tail = item;
    pthread_cond_signal(&queued);
    pthread_mutex_unlock(&lock);
}

static void host_event(const libvlc_event_t *event, void *opaque) {
    struct item *item = calloc(1, sizeof *item);
    if (!item) return;
    item->registration = opaque;
    item->event = *event;
    enqueue(item);
}

static void host_log(void *opaque, int level, const libvlc_log_t *context, const char *format,
                     va_list arguments) {
    struct item *item = calloc(1, sizeof *item);
    if (!item) return;
    item->registration = opaque;
    item->is_log = 1;
    item->level = level;
    const char *module = NULL;
    libvlc_log_get_context(context, &module, NULL, NULL);
    if (module) snprintf(item->context.module, sizeof item->context.module, "%s", module);
    vsnprintf(item->line, sizeof item->line, format, arguments);
    enqueue(item);
}

static struct registration *add_registration(void *source, int event_type, void *callback,
                                             void *data) {
    InitOnceExecuteOnce(&delivery_started, start_delivery, NULL, NULL);
    struct registration *r = calloc(1, sizeof *r);
    if (!r) return NULL;
    *r = (struct registration){NULL, source, event_type, callback, data};
    pthread_mutex_lock(&lock);
    r->next = registrations;
    registrations = r;
    pthread_mutex_unlock(&lock);
    return r;
}

/* Takes the first registration that `matches` out of the list, or returns NULL. */
static struct registration *take_registration(int (*matches)(const struct registration *,
                                                             const struct registration *),
                                              const struct registration *wanted) {
    pthread_mutex_lock(&lock);
    struct registration **link = &registrations;
    while (*link && !matches(*link, wanted)) link = &(*link)->next;
    struct registration *found = *link;
    if (found) *link = found->next;
    pthread_mutex_unlock(&lock);
    return found;
}

/* Called once the host will queue nothing more for `r`. */
static void forget_registration(struct registration *r) {
    pthread_mutex_lock(&lock);
    struct item **link = &queue_head;
    queue_tail = NULL;
    while (*link) {
        struct item *item = *link;
        if (item->registration == r) {
            *link = item->next;
            free(item);
        } else {
            queue_tail = item;
            link = &item->next;
        }
    }
    /* A program that lets go from inside its own callback must not wait for itself. */
    if (GetCurrentThreadId() != delivery_thread_id) {
        while (delivering == r) pthread_cond_wait(&delivered, &lock);
    }
    pthread_mutex_unlock(&lock);
    free(r);
}

static int same_event_registration(const struct registration *a, const struct registration *b) {
    return a->source == b->source && a->event_type == b->event_type &&
           a->callback == b->callback && a->data == b->data;
}

static int same_log_source(const struct registration *a, const struct registration *b) {
    return a->event_type == -1 && a->source == b->source;
}

/* ---- the exports ---- */

libvlc_instance_t *CDECL bridge_libvlc_new(int argc, const char *const *argv) {
    TRACE_CALL();
    return libvlc_new(argc, argv);
}

void CDECL bridge_libvlc_release(libvlc_instance_t *instance) {
    TRACE_CALL();
    libvlc_release(instance);
}

const char *CDECL bridge_libvlc_errmsg(void) {
    TRACE_CALL();
    return libvlc_errmsg();
}

void CDECL bridge_libvlc_clearerr(void) {
    TRACE_CALL();
    libvlc_clearerr();
}

void CDECL bridge_libvlc_log_set(libvlc_instance_t *instance, void *callback, void *data) {
    TRACE_CALL();
    struct registration *r = add_registration(instance, -1, callback, data);
    if (r) libvlc_log_set(instance, host_log, r);
}

void CDECL bridge_libvlc_log_unset(libvlc_instance_t *instance) {
    TRACE_CALL();
    libvlc_log_unset(instance);
    const struct registration wanted = {.source = instance};
    struct registration *r;
    while ((r = take_registration(same_log_source, &wanted))) forget_registration(r);
}

void CDECL bridge_libvlc_log_get_context(const void *context, const char **module,
                                         const char **file, unsigned *line) {
    TRACE_CALL();
    if (module) *module = ((const struct log_context *)context)->module;
    if (file) *file = NULL;
    if (line) *line = 0;
}

libvlc_media_t *CDECL bridge_libvlc_media_new_location(libvlc_instance_t *instance,
                                                       const char *mrl) {
    TRACE_CALL();
    return libvlc_media_new_location(instance, mrl);
}

libvlc_media_t *CDECL bridge_libvlc_media_new_path(libvlc_instance_t *instance,
                                                   const char *path) {
    TRACE_CALL();
    return libvlc_media_new_path(instance, path);
}

void CDECL bridge_libvlc_media_add_option(libvlc_media_t *media, const char *option) {
    TRACE_CALL();
    libvlc_media_add_option(media, option);
}

void CDECL bridge_libvlc_media_release(libvlc_media_t *media) {
    TRACE_CALL();
    libvlc_media_release(media);
}

libvlc_media_player_t *CDECL bridge_libvlc_media_player_new(libvlc_instance_t *instance) {
    TRACE_CALL();
    return libvlc_media_player_new(instance);
}

void CDECL bridge_libvlc_media_player_release(libvlc_media_player_t *player) {
    TRACE_CALL();
    libvlc_media_player_release(player);
}

void CDECL bridge_libvlc_media_player_set_media(libvlc_media_player_t *player,
                                                libvlc_media_t *media) {
    TRACE_CALL();
    libvlc_media_player_set_media(player, media);
}

int CDECL bridge_libvlc_media_player_play(libvlc_media_player_t *player) {
    TRACE_CALL();
    return libvlc_media_player_play(player);
}

void CDECL bridge_libvlc_media_player_stop(libvlc_media_player_t *player) {
    TRACE_CALL();
    libvlc_media_player_stop(player);
}

libvlc_state_t CDECL bridge_libvlc_media_player_get_state(libvlc_media_player_t *player) {
    TRACE_CALL();
    return libvlc_media_player_get_state(player);
}

libvlc_event_manager_t *CDECL bridge_libvlc_media_player_event_manager(
    libvlc_media_player_t *player) {
    TRACE_CALL();
    return libvlc_media_player_event_manager(player);
}

void CDECL bridge_libvlc_media_player_set_xwindow(libvlc_media_player_t *player, uint32_t window) {
    TRACE_CALL();
    libvlc_media_player_set_xwindow(player, window);
}

/* A Windows window means nothing to the host's libvlc; no video is shown anyway. */
void CDECL bridge_libvlc_media_player_set_hwnd(libvlc_media_player_t *player, void *window) {
    TRACE_CALL();
    (void)player, (void)window;
}

int CDECL bridge_libvlc_event_attach(libvlc_event_manager_t *manager, libvlc_event_type_t type,
                                     void *callback, void *data) {
    trace("libvlc_event_attach %d", type);
    struct registration *r = add_registration(manager, type, callback, data);
    if (!r) return ENOMEM;
    const int result = libvlc_event_attach(manager, type, host_event, r);
    if (result != 0) forget_registration(take_registration(same_event_registration, r));
    return result;
}

void CDECL bridge_libvlc_event_detach(libvlc_event_manager_t *manager, libvlc_event_type_t type,
                                      void *callback, void *data) {
    trace("libvlc_event_detach %d", type);
    const struct registration wanted = {NULL, manager, type, callback, data};
    struct registration *r = take_registration(same_event_registration, &wanted);
    if (!r) return;
    libvlc_event_detach(manager, type, host_event, r);
    forget_registration(r);
}

void CDECL bridge_libvlc_video_set_mouse_input(libvlc_media_player_t *player, unsigned on) {
    TRACE_CALL();
    libvlc_video_set_mouse_input(player, on);
}

void CDECL bridge_libvlc_video_set_key_input(libvlc_media_player_t *player, unsigned on) {
    TRACE_CALL();
    libvlc_video_set_key_input(player, on);
}

void CDECL bridge_libvlc_audio_set_mute(libvlc_media_player_t *player, int status) {
    TRACE_CALL();
    libvlc_audio_set_mute(player, status);
}

int CDECL bridge_libvlc_audio_set_volume(libvlc_media_player_t *player, int volume) {
    TRACE_CALL();
    return libvlc_audio_set_volume(player, volume);
}
