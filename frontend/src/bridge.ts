// The one module that talks to the native shell: commands go out through the "ipc" script
// message handler (its postMessage returns a promise of the reply), events come in through
// window.__panelwrightEvent, which the shell calls with the event name and its JSON payload.

export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

export type EventCallback<T> = (event: BridgeEvent<T>) => void;

interface IpcMessage {
  cmd: string;
  args: Record<string, unknown>;
}

interface IpcHandler {
  postMessage(message: IpcMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: IpcHandler } };
    __panelwrightEvent?: (name: string, payload: unknown) => void;
  }
}

const listeners = new Map<string, Set<EventCallback<unknown>>>();

/** The shell rejects with the error text itself or with an Error-like object carrying it. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason !== null && typeof reason === "object" && "message" in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  return String(reason);
}

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = window.webkit?.messageHandlers?.ipc;
  if (!ipc) throw new Error("Command bridge is not available");
  try {
    return (await ipc.postMessage({ cmd, args })) as T;
  } catch (reason) {
    throw new Error(rejectionText(reason));
  }
}

export function listen<T>(name: string, callback: EventCallback<T>): () => void {
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  const entry = callback as EventCallback<unknown>;
  set.add(entry);
  return () => {
    set.delete(entry);
  };
}

window.__panelwrightEvent = (name: string, payload: unknown) => {
  for (const callback of [...(listeners.get(name) ?? [])]) {
    try {
      callback({ event: name, payload });
    } catch (error) {
      // One failing listener must not keep the event from the others.
      console.error(error);
    }
  }
};
