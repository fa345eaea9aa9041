/* A reference for the mail-link hand-off, not part of Zelto: the least a program can do to hand a
 * link to the running instance with GIO - connect to the session bus and call
 * org.freedesktop.Application.Open on it - written in C, so that no C++ runtime and no application
 * code load. bench/bench.py times it beside `zelto mailto:...`; the difference is what Zelto's
 * second process spends on top of GIO itself.
 * Usage: gio_open APPLICATION_ID OBJECT_PATH URI */
#include <gio/gio.h>

int main(int argc, char **argv) {
  if (argc != 4) {
    g_printerr("usage: %s APPLICATION_ID OBJECT_PATH URI\n", argv[0]);
    return 2;
  }
  GError *error = NULL;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (bus == NULL) {
    g_printerr("%s\n", error->message);
    return 1;
  }
  const gchar *uris[] = {argv[3], NULL};
  GVariant *reply = g_dbus_connection_call_sync(
      bus, argv[1], argv[2], "org.freedesktop.Application", "Open",
      g_variant_new("(^as@a{sv})", uris, g_variant_new_array(G_VARIANT_TYPE("{sv}"), NULL, 0)),
      G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, NULL, &error);
  if (reply == NULL) {
    g_printerr("%s\n", error->message);
    return 1;
  }
  return 0;
}
