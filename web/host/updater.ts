// Signed self-updates. The host fetches the manifest over HTTPS, and downloads and installs a
// package only when its signature checks against the key built into the program.
import { invoke } from './host';

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  date: string | null;
  /** The release notes. */
  body: string | null;
}

export interface Update extends UpdateInfo {
  download(): Promise<void>;
  /** Starts the installer; the program ends, so this resolves only when installing fails to. */
  install(): Promise<void>;
  downloadAndInstall(): Promise<void>;
}

/** The offered newer version, or null when the program is up to date. Rejects when the check
 *  fails (no connection, a bad manifest, a build without an update key). */
export async function check(): Promise<Update | null> {
  const info = await invoke<UpdateInfo | null>('plugin:updater|check');
  if (info === null) return null;
  return {
    ...info,
    download: async () => {
      await invoke<null>('plugin:updater|download');
    },
    install: async () => {
      await invoke<null>('plugin:updater|install');
    },
    downloadAndInstall: async () => {
      await invoke<null>('plugin:updater|download_and_install');
    },
  };
}
