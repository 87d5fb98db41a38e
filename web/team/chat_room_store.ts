import { create } from 'zustand';

/** Which chat room the chat-room screen shows; set before switching to "chatRoom". */
export interface ChatRoomStore {
  activeRoomId: string | null;
  setActiveRoomId(id: string | null): void;
}

export const useChatRoomStore = create<ChatRoomStore>()((set) => ({
  activeRoomId: null,
  setActiveRoomId: (id) => set({ activeRoomId: id }),
}));
