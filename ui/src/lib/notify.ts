// Desktop notifications. The shell maps the page's Notification object onto
// its notification plugin, so showing one is `new Notification(...)`; the
// permission is established once per page load.
import { hasBridge, invoke } from './bridge';

let permission: Promise<boolean> | null = null;

async function establishPermission(): Promise<boolean> {
  try {
    const current = typeof Notification !== 'undefined' ? Notification.permission : 'default';
    if (current === 'granted' || current === 'denied') return current === 'granted';
    if (hasBridge()) {
      if (await invoke<boolean>('plugin:notification|is_permission_granted', {})) return true;
      return (await invoke<string>('plugin:notification|request_permission', {})) === 'granted';
    }
    if (typeof Notification === 'undefined') return false;
    return (await Notification.requestPermission()) === 'granted';
  } catch (e) {
    console.warn('[notify] permission probe failed:', e);
    return false;
  }
}

/** Shows a desktop notification when permitted; never fails. */
export async function notify(title: string, body: string): Promise<void> {
  permission ??= establishPermission();
  if (!(await permission)) return;
  try {
    new Notification(title, { body });
  } catch (e) {
    console.warn('[notify] sendNotification failed:', e);
  }
}
